#pragma once

#include "platform/engine/math.hpp"

namespace lockhaul {

/// A rectangle on the screen in pixels: `x`, `y` is the top-left corner (origin at the top-left
/// of the screen, y growing downwards, as pointer positions are).
struct UiRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Whether `point` (screen pixels) lies inside; the left and top edges are inside, the right
    /// and bottom edges outside, so two touching rects never both hold a point.
    bool Contains(Vec2 point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace lockhaul
