/*
 * Turns anchors, pivot, offset and size into a pixel rectangle. RectOf climbs the parents until a
 * canvas or the top of the hierarchy gives the whole screen, then lays out each level inside the
 * one above it as the recursion returns. Nothing is cached, so a result reflects the fields and
 * screen size at the time of the call.
 */
#include "platform/ui/rect_transform.hpp"

#include <algorithm>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/screen.hpp"

namespace lockhaul {
namespace {

UiRect WholeScreen() {
    return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

}  // namespace

UiRect RectTransform::LayoutIn(const UiRect& parent, float scale) const {
    // Layout fields count y upwards from the parent's bottom edge; screen pixels count y
    // downwards from the top, so every y below is measured from `bottom` going up.
    const float bottom = parent.y + parent.height;
    const float anchorLeft = parent.x + anchorMin.x * parent.width;
    const float anchorRight = parent.x + anchorMax.x * parent.width;
    const float anchorLow = anchorMin.y * parent.height;   // up from `bottom`
    const float anchorHigh = anchorMax.y * parent.height;  // up from `bottom`

    // Only the layout-unit fields are multiplied by the scale; the anchor distances come from the
    // parent's rect and are already in pixels.
    const float width = std::max(0.0f, anchorRight - anchorLeft + sizeDelta.x * scale);
    const float height = std::max(0.0f, anchorHigh - anchorLow + sizeDelta.y * scale);
    const float pivotX =
        anchorLeft + (anchorRight - anchorLeft) * pivot.x + anchoredPosition.x * scale;
    const float pivotUp =
        anchorLow + (anchorHigh - anchorLow) * pivot.y + anchoredPosition.y * scale;

    const float left = pivotX - width * pivot.x;
    // With the default fields but an anchoredPosition of (0, 100), in a 1920x1080 screen at scale
    // 1, pivotUp is 640 and height 100, so top is 1080 - (640 + 50) = 390.
    const float top = bottom - (pivotUp + height * (1 - pivot.y));
    return {left, top, width, height};
}

UiRect RectTransform::screenRect() const {
    return RectOf(gameObject());
}

UiRect RectTransform::RectOf(const GameObject& object) {
    // Tested first, so a canvas ignores its own RectTransform and its parents.
    if (object.GetComponent<Canvas>()) {
        return WholeScreen();
    }
    const Transform* parent = object.transform().parent();
    const UiRect parentRect = parent ? RectOf(parent->gameObject()) : WholeScreen();
    const RectTransform* rect = object.GetComponent<RectTransform>();
    return rect ? rect->LayoutIn(parentRect, ScaleOf(object)) : parentRect;
}

// The search starts at the object itself and stops at the first canvas, so scales of nested
// canvases are not multiplied together.
float RectTransform::ScaleOf(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (const Canvas* canvas = t->gameObject().GetComponent<Canvas>()) {
            return canvas->scaleFactor();
        }
    }
    return 1;
}

LOCKHAUL_COMPONENT(RectTransform, field("anchorMin", &RectTransform::anchorMin),
                   field("anchorMax", &RectTransform::anchorMax),
                   field("pivot", &RectTransform::pivot),
                   field("anchoredPosition", &RectTransform::anchoredPosition),
                   field("sizeDelta", &RectTransform::sizeDelta));

}  // namespace lockhaul
