#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/ui/ui_rect.hpp"

namespace lockhaul {

class GameObject;

/// Where a user-interface object sits inside its parent's rect, in layout units of its canvas
/// (the reference resolution, 1920x1080 by default). The fields read like a typical engine's:
/// x to the right, y UP, (0, 0) the parent's lower-left corner and (1, 1) its upper-right.
///   - `anchorMin`/`anchorMax`: the corners of the anchor box as fractions of the parent's rect;
///     equal anchors pin a point, different anchors stretch with the parent.
///   - `pivot`: the point of this rect (as fractions of its own size) placed at the anchor
///     reference point plus `anchoredPosition`.
///   - `sizeDelta`: the size added to the anchor box (the whole size for pinned anchors).
/// The computed rect is in screen pixels with the origin at the top-left (see UiRect). The
/// object's Transform (position, rotation, scale) plays no part in the layout.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    /// This rect laid out inside `parent` (screen pixels) with `scale` screen pixels per layout
    /// unit. A size that comes out negative is taken as 0 (an empty rect at the pivot).
    UiRect LayoutIn(const UiRect& parent, float scale) const;
    /// The rect on the screen now, in pixels, computed from the parents up to the canvas.
    UiRect screenRect() const;

    /// The rect `object` lays its children out in: the screen for a canvas (and for an object
    /// under no canvas), its own rect for an object with a RectTransform, else its parent's.
    static UiRect RectOf(const GameObject& object);
    /// Screen pixels per layout unit for `object`: the nearest canvas's scale, or 1 under none.
    static float ScaleOf(const GameObject& object);
};

}  // namespace lockhaul
