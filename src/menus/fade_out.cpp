/*
 * Drives an image's alpha from a timer that OnEnable rewinds and Update advances. Hiding the
 * object at the end is what lets the next show start the fade again.
 */
#include "menus/fade_out.hpp"

#include <algorithm>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"
#include "platform/ui/image.hpp"

namespace lockhaul {

void FadeOut::OnEnable() {
    elapsed_ = 0;
    SetAlpha(1);
}

void FadeOut::Update() {
    elapsed_ += Time::deltaTime();
    // A zero, negative or NaN length hides the object on the first update, before the division
    // below is reached.
    if (!(seconds > 0) || elapsed_ >= seconds) {
        gameObject().SetActive(false);
        return;
    }
    // With seconds at 0.6, alpha is 0.5 after 0.3 s.
    SetAlpha(1 - elapsed_ / seconds);
}

void FadeOut::SetAlpha(float alpha) {
    if (Image* shown = image.Get()) {
        shown->color.a = std::clamp(alpha, 0.0f, 1.0f);
    }
}

LOCKHAUL_COMPONENT(FadeOut, field("image", &FadeOut::image), field("seconds", &FadeOut::seconds));

}  // namespace lockhaul
