#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

/// The main menu's controller: sets the scene up, watches the back key and handles the menu
/// buttons. Showing a dialog only makes its object visible; the dialogs set themselves up.
class MainMenuButtonsHandler : public Component {
public:
    Ref<GameObject> SettingsDialog;
    Ref<GameObject> CharacterProfileDialgoue;
    Ref<GameObject> SoundSettingsDialogue;
    Ref<GameObject> CarControlsDialogue;
    Ref<GameObject> GraphicsSettingDialogue;
    /// Carries MainMenuExitDialogHandler.
    Ref<GameObject> ExitDialog;

    /// Hides the loading screen, starts the menu music and hides the three settings sub-dialogs
    /// in one guarded step, then asks for the top banner in every case.
    void Start() override;
    /// The back key shows the exit dialog, without a click or an ad.
    void Update() override;

    void StartButtonPressed();
    void SettingsButtonPressed();
    void RateUsButtonPressed();
    void MoreAppsButtonPressed();
    void PrivacyPolicyButtonPressed();
    /// Click, show the exit dialog, then offer an interstitial on every press.
    void ExitButtonPressed();
    void SoundControllerDialogueButtonClicked();
    void GraphicsSettingDialogueButtonClicked();
    void CharacterProfileDialogueButtonClicked();
    void CarControlsDiaglogueButtonClicked();
    /// An interstitial without a click, for scene bindings.
    void AdmobIntersitalCall();
    /// A banner at the bottom right without a click, for scene bindings.
    void AdmobBanner();
};

}  // namespace lockhaul
