#include "platform/app/ui_cover.hpp"

#include "platform/ui/image.hpp"

namespace lockhaul {

std::optional<size_t> UiCover::TopCover(const std::vector<UiElement>& elements, int width,
                                        int height) {
    for (size_t i = elements.size(); i-- > 0;) {
        const UiElement& element = elements[i];
        const Image* image = element.image;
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

}  // namespace lockhaul
