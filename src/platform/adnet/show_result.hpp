#pragma once

#include <optional>
#include <string_view>

namespace lockhaul::adnet {

/// How a video view on the video network ended.
enum class ShowResult {
    Failed,
    Skipped,
    Finished,
};

/// "failed", "skipped" or "finished".
std::string_view ShowResultName(ShowResult result);
/// The result of that name; nothing for an unknown name.
std::optional<ShowResult> ParseShowResult(std::string_view name);

}  // namespace lockhaul::adnet
