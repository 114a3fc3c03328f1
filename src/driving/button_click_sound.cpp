#include "driving/button_click_sound.hpp"

#include "core/sound_and_music_controller.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

void ButtonClickSound::Play() {
    if (SoundAndMusicController* sound = SoundAndMusicController::Instance.Get()) {
        sound->PlayButtonClickSound();
    } else {
        Log::Error("SoundAndMusicController is not registered; the click sound is skipped");
    }
}

LOCKHAUL_COMPONENT(ButtonClickSound,
                   operation("PlayButtonClickSound", &ButtonClickSound::PlayButtonClickSound));

}  // namespace lockhaul
