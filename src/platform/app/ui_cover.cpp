#include "platform/app/ui_cover.hpp"

#include "platform/ui/image.hpp"

namespace lockhaul {

bool UiCover::HidesTheWorld(const std::vector<UiElement>& elements, int width, int height) {
    for (const UiElement& element : elements) {
        const Image* image = element.image;
        if (!image || element.selectable || image->activeSprite() ||
            image->method() != FillMethod::None || !(image->color.a >= 1.0f)) {
            continue;
        }
        const UiRect& r = element.rect;
        if (r.x <= 0 && r.y <= 0 && r.xMax() >= static_cast<float>(width) &&
            r.yMax() >= static_cast<float>(height)) {
            return true;
        }
    }
    return false;
}

}  // namespace lockhaul
