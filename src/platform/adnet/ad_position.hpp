#pragma once

#include <optional>
#include <string_view>

namespace lockhaul::adnet {

/// Where on the screen a banner is anchored.
enum class AdPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Center,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

/// The position in kebab case, as the ads record writes it ("top-center").
std::string_view AdPositionName(AdPosition position);
/// The position named in kebab case; nothing for an unknown name.
std::optional<AdPosition> ParseAdPosition(std::string_view name);

}  // namespace lockhaul::adnet
