#pragma once

#include <memory>

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"
#include "platform/ui/sprite.hpp"

namespace lockhaul {

/// How much of an image is drawn when it shows a fill amount.
enum class FillMethod {
    None = 0,        // the whole image (the fill amount is ignored)
    Horizontal = 1,  // a strip from `fillOrigin` 0 = left / 1 = right
    Vertical = 2,    // a strip from `fillOrigin` 0 = bottom / 1 = top
    Radial360 = 3,   // a pie from `fillOrigin` 0 = bottom, 1 = right, 2 = top, 3 = left
};

/// A picture (a sprite tinted by `color`) or, without a sprite, a rectangle of `color`, drawn in
/// its object's rect. `overrideSprite`, when set, is shown instead of `sprite`. With
/// `raycastTarget` (the default) it catches presses, so a dialog's background keeps taps from
/// the menu behind it.
class Image : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Sprite> overrideSprite;
    Color color{1, 1, 1, 1};
    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool raycastTarget = true;

    /// The sprite drawn: `overrideSprite` when set, else `sprite` (null: a plain rectangle).
    const std::shared_ptr<Sprite>& activeSprite() const {
        return overrideSprite ? overrideSprite : sprite;
    }
    /// The part drawn, 0 to 1 (only with a fill method).
    float fillAmount() const { return fillAmount_; }
    /// Sets the part drawn; values outside 0..1 are clamped, NaN reads as 0.
    void SetFillAmount(float amount);
    /// `fillMethod`, with a value outside 0..3 (a damaged scene) read as None.
    FillMethod method() const;

private:
    float fillAmount_ = 1;
};

}  // namespace lockhaul
