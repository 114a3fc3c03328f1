#pragma once

#include <vector>

#include "platform/engine/math.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_rect.hpp"

namespace lockhaul {

/// The part of an image a fill amount shows, as geometry for drawing: a cut rect for horizontal
/// and vertical fills, a fan for the radial fill. Positions here are fractions of the image's
/// rect with (0, 0) at its top-left, y down, as on the screen.
class ImageFill {
public:
    /// A horizontal (origin 0 left, 1 right) or vertical (origin 0 bottom, 1 top) fill: `rect`
    /// and the texture corners `uvMin`/`uvMax` (0..1, v down) are cut to the part shown. Other
    /// methods leave them as they are. `amount` is clamped to 0..1.
    static void Cut(FillMethod method, int origin, float amount, UiRect& rect, Vec2& uvMin,
                    Vec2& uvMax);
    /// A radial fill: the centre (0.5, 0.5) followed by the rim points of the shown wedge in
    /// order, starting at `origin` (0 bottom, 1 right, 2 top, 3 left) and turning clockwise on
    /// the screen (or counter-clockwise). Empty for an amount of 0; the rim follows the rect's
    /// edges, with the corners the wedge passes included exactly.
    static std::vector<Vec2> RadialFan(int origin, float amount, bool clockwise);
};

}  // namespace lockhaul
