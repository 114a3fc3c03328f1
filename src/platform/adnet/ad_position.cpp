/*
 * Translates banner positions to names and back by searching one shared table, so both directions
 * agree.
 */
#include "platform/adnet/ad_position.hpp"

#include <array>
#include <utility>

namespace lockhaul::adnet {
namespace {

// The array size must match the rows: a spare row would be value-initialised and make an empty
// name parse as TopLeft. The names are literals, so the returned views stay valid.
constexpr std::array<std::pair<AdPosition, std::string_view>, 7> kNames{{
    {AdPosition::TopLeft, "top-left"},
    {AdPosition::TopCenter, "top-center"},
    {AdPosition::TopRight, "top-right"},
    {AdPosition::Center, "center"},
    {AdPosition::BottomLeft, "bottom-left"},
    {AdPosition::BottomCenter, "bottom-center"},
    {AdPosition::BottomRight, "bottom-right"},
}};

}  // namespace

std::string_view AdPositionName(AdPosition position) {
    for (const auto& [value, name] : kNames) {
        if (value == position) {
            return name;
        }
    }
    return "unknown";
}

std::optional<AdPosition> ParseAdPosition(std::string_view name) {
    for (const auto& [value, text] : kNames) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace lockhaul::adnet
