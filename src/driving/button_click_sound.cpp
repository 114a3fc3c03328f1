/*
 * Passes click requests on to the shared sound controller and registers the instance operation,
 * through which scene bindings make the same call.
 */
#include "driving/button_click_sound.hpp"

#include "core/sound_and_music_controller.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

void ButtonClickSound::Play(const Component& caller) {
    SoundAndMusicController::PlayButtonClick(caller);
}

LOCKHAUL_COMPONENT(ButtonClickSound,
                   operation("PlayButtonClickSound", &ButtonClickSound::PlayButtonClickSound));

}  // namespace lockhaul
