/*
 * Answers the main menu's exit question. Both handlers play the click and set the time scale to 1;
 * then No hides the dialog's object and Yes asks the application to quit.
 */
#include "menus/main_menu_exit_dialog_handler.hpp"

#include "core/sound_and_music_controller.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"

namespace lockhaul {
void MainMenuExitDialogHandler::ExitGameplayNoPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    // The time scale is global, so hiding the dialog would not undo a slowed value by itself.
    Time::SetTimeScale(1);
    gameObject().SetActive(false);
}

void MainMenuExitDialogHandler::ExitGameplayYesPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    // Set before Quit is called, so whatever still runs until the application ends does so at
    // normal speed.
    Time::SetTimeScale(1);
    Application::Quit();
}

LOCKHAUL_COMPONENT(MainMenuExitDialogHandler,
                   operation("ExitGameplayNoPressed",
                             &MainMenuExitDialogHandler::ExitGameplayNoPressed),
                   operation("ExitGameplayYesPressed",
                             &MainMenuExitDialogHandler::ExitGameplayYesPressed));

}  // namespace lockhaul
