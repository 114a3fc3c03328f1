/*
 * Keeps an image's fill settings in range: the amount is clamped when it is set, also through the
 * registered property, while the fill method is checked when read.
 */
#include "platform/ui/image.hpp"

#include "platform/engine/registry.hpp"
#include "platform/ui/ui_property.hpp"

namespace lockhaul {

void Image::SetFillAmount(float amount) {
    // NaN fails the first comparison and gives 0; 1.5 fails the second and gives 1.
    fillAmount_ = amount > 0 ? (amount < 1 ? amount : 1) : 0;
}

FillMethod Image::method() const {
    // The public field itself is not corrected: a stored 7 stays 7 and reads as None here.
    const int value = static_cast<int>(fillMethod);
    return value >= 0 && value <= 3 ? fillMethod : FillMethod::None;
}

LOCKHAUL_COMPONENT(Image, field("sprite", &Image::sprite),
                   field("overrideSprite", &Image::overrideSprite), field("color", &Image::color),
                   ui_detail::Property<float, Image>("fillAmount", &Image::fillAmount,
                                                     &Image::SetFillAmount),
                   field("fillMethod", &Image::fillMethod), field("fillOrigin", &Image::fillOrigin),
                   field("fillClockwise", &Image::fillClockwise),
                   field("raycastTarget", &Image::raycastTarget),
                   operation("SetFillAmount", &Image::SetFillAmount));

}  // namespace lockhaul
