#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Image;

/// Each time its object is shown, fades `image` from opaque to clear over `seconds` of game time
/// and then hides the object: the camera sequence's black-out at a cut.
class FadeOut : public Component {
public:
    Ref<Image> image;
    float seconds = 0.6f;

    void OnEnable() override;
    void Update() override;

private:
    void SetAlpha(float alpha);

    float elapsed_ = 0;
};

}  // namespace lockhaul
