#pragma once

#include <optional>
#include <string_view>

namespace lockhaul::adnet {

/// The primary network's three kinds of ad.
enum class AdKind {
    Interstitial,
    Banner,
    Rewarded,
};

/// "interstitial", "banner" or "rewarded", as the ads record and the driver write it.
std::string_view AdKindName(AdKind kind);
/// The kind of that name; nothing for an unknown name.
std::optional<AdKind> ParseAdKind(std::string_view name);

}  // namespace lockhaul::adnet
