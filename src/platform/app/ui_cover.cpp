/*
 * Answers two questions about the laid-out interface: which element hides everything before it,
 * and whether a press would land on an object that outlives its scene.
 */
#include "platform/app/ui_cover.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_system.hpp"

namespace lockhaul {

std::optional<size_t> UiCover::TopCover(const std::vector<UiElement>& elements, int width,
                                        int height) {
    // Searches from the end because later elements lie on top; testing before the decrement keeps
    // the unsigned index from wrapping, also for an empty list.
    for (size_t i = elements.size(); i-- > 0;) {
        const UiElement& element = elements[i];
        const Image* image = element.image;
        // The negated comparison makes a NaN alpha count as not opaque.
        if (!image || element.selectable || image->activeSprite() ||
            image->method() != FillMethod::None || !(image->color.a >= 1.0f)) {
            continue;
        }
        const UiRect& r = element.rect;
        if (r.x <= 0 && r.y <= 0 && r.xMax() >= static_cast<float>(width) &&
            r.yMax() >= static_cast<float>(height)) {
            return i;
        }
    }
    return std::nullopt;
}

bool UiCover::PersistentObjectCatchesPressAt(const UiSystem& ui, Vec2 point) {
    const UiElement* top = ui.Raycast(point);
    // Only a root is marked as kept; its children go with it.
    return top && top->object && top->object->transform().root().gameObject().persistent();
}

}  // namespace lockhaul
