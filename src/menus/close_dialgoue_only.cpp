/*
 * Plays the button click and then deactivates its own object, which is not destroyed and so can be
 * shown again later.
 */
#include "menus/close_dialgoue_only.hpp"

#include "core/sound_and_music_controller.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

void CloseDialgoueOnly::ClosethisDialogue() {
    SoundAndMusicController::PlayButtonClick(*this);
    gameObject().SetActive(false);
}

LOCKHAUL_COMPONENT(CloseDialgoueOnly,
                   operation("ClosethisDialogue", &CloseDialgoueOnly::ClosethisDialogue));

}  // namespace lockhaul
