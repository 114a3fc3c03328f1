#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/ui/ui_rect.hpp"

namespace lockhaul {

/// The root of a user interface: it covers the whole screen and scales a layout made for
/// `referenceResolution` to the real screen size.
///
/// The scale blends the width ratio and the height ratio geometrically:
///   scale = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight)
/// With the default match of 0.5 a 16:9 layout keeps its proportions on 16:9 screens and, on
/// wider or taller phones, grows by the geometric mean of both ratios so that neither the width
/// nor the height dominates. 0 follows the width only, 1 the height only.
///
/// Canvases are drawn in ascending sort order, then in hierarchy order; a higher order is on top.
/// A canvas inside another canvas covers the screen too and is drawn as a canvas of its own:
/// with the outer canvas's order, after the outer canvas's content, unless `overrideSorting`
/// gives it its own `sortOrder`. A disabled canvas hides its content.
class Canvas : public Component {
public:
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    int sortOrder = 0;
    bool overrideSorting = false;

    /// Screen pixels per layout unit. A reference resolution that is not positive gives 1; the
    /// match is clamped to 0..1.
    float scaleFactor() const;
    /// The order it is drawn in: `sortOrder` for a canvas that is not inside another one or that
    /// overrides sorting, else the order of the canvas it is in.
    int drawSortOrder() const;
    /// The rect the canvas lays its children out in: the whole screen.
    UiRect screenRect() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace lockhaul
