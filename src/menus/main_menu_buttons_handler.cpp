/*
 * Connects the main menu's buttons and the back key to dialogs, scene loads, store pages and ads.
 * Start puts the screen into its first state, Update polls the back key, and the press handlers
 * play the click before they act. Dialogs are reached through Show and Hide, which pass over an
 * unset reference, so the menu can run without one of them. AdmobIntersitalCall and AdmobBanner
 * request ads without a click.
 */
#include "menus/main_menu_buttons_handler.hpp"

#include <string>

#include "ads/admob_ads.hpp"
#include "core/game_constants.hpp"
#include "core/loading_manager.hpp"
#include "core/service_call.hpp"
#include "core/sound_and_music_controller.hpp"
#include "menus/store_links.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {
namespace {

// With an unset reference a press still clicks, but nothing opens and nothing is logged here.
void Show(const Ref<GameObject>& dialog) {
    if (GameObject* object = dialog.Get()) {
        object->SetActive(true);
    }
}

void Hide(const Ref<GameObject>& dialog) {
    if (GameObject* object = dialog.Get()) {
        object->SetActive(false);
    }
}

// Shared by ExitButtonPressed and AdmobIntersitalCall. The caller is a parameter because a free
// function has no component of its own to give to ServiceCall.
void ShowInterstitial(const Component& caller) {
    ServiceCall::Run(caller, AdmobAds::Instance, "ShowInterstitial",
                     [](AdmobAds& ads) { ads.ShowInterstitial(); });
}

}  // namespace

void MainMenuButtonsHandler::Start() {
    ServiceCall::Run(*this, LoadingManager::Instance, "HideLoading",
                     [](LoadingManager& loader) { loader.HideLoading(); });
    ServiceCall::Run(*this, SoundAndMusicController::Instance, "SetMainMenuMusic",
                     [](SoundAndMusicController& sound) { sound.SetMainMenuMusic(); });
    // Only these three are hidden here; SettingsDialog, CharacterProfileDialgoue and ExitDialog
    // keep the state that the scene gives them.
    Hide(SoundSettingsDialogue);
    Hide(CarControlsDialogue);
    Hide(GraphicsSettingDialogue);
    ServiceCall::Run(*this, AdmobAds::Instance, "ShowBanner",
                     [](AdmobAds& ads) { ads.ShowBanner(); });
}

void MainMenuButtonsHandler::Update() {
    // Nothing here closes the dialog: while it is showing, another press activates it again, and
    // the dialog's own No answer hides it.
    if (Input::GetKeyDown(Key::Escape)) {
        Show(ExitDialog);
    }
}

// Leads to the level-selection scene, not straight into play; the Next button there loads the
// gameplay scene.
void MainMenuButtonsHandler::StartButtonPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    ServiceCall::Run(*this, LoadingManager::Instance, "LoadScene", [](LoadingManager& loader) {
        loader.LoadScene(std::string(GameConstants::LevelSelection));
    });
}

void MainMenuButtonsHandler::SettingsButtonPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    Show(SettingsDialog);
}

// Goes directly to the store page and leaves the counters of the rate prompts alone.
void MainMenuButtonsHandler::RateUsButtonPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    StoreLinks::OpenStorePage();
}

void MainMenuButtonsHandler::MoreAppsButtonPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    StoreLinks::OpenDeveloperPage();
}

void MainMenuButtonsHandler::PrivacyPolicyButtonPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    StoreLinks::OpenPrivacyPage();
}

void MainMenuButtonsHandler::ExitButtonPressed() {
    SoundAndMusicController::PlayButtonClick(*this);
    // Shown before the interstitial is requested, so the question is already up whatever comes of
    // the ad request.
    Show(ExitDialog);
    ShowInterstitial(*this);
}

// Does not hide SettingsDialog: if that is open, it stays active while this dialog is up and is
// still there when this one closes. The graphics and car control handlers work the same way.
void MainMenuButtonsHandler::SoundControllerDialogueButtonClicked() {
    SoundAndMusicController::PlayButtonClick(*this);
    Show(SoundSettingsDialogue);
}

void MainMenuButtonsHandler::GraphicsSettingDialogueButtonClicked() {
    SoundAndMusicController::PlayButtonClick(*this);
    Show(GraphicsSettingDialogue);
}

void MainMenuButtonsHandler::CharacterProfileDialogueButtonClicked() {
    SoundAndMusicController::PlayButtonClick(*this);
    Show(CharacterProfileDialgoue);
}

void MainMenuButtonsHandler::CarControlsDiaglogueButtonClicked() {
    SoundAndMusicController::PlayButtonClick(*this);
    Show(CarControlsDialogue);
}

void MainMenuButtonsHandler::AdmobIntersitalCall() {
    ShowInterstitial(*this);
}

// Makes a different request from the one in Start, which calls ShowBanner; this one names the
// bottom right corner.
void MainMenuButtonsHandler::AdmobBanner() {
    ServiceCall::Run(*this, AdmobAds::Instance, "ShowBanneronBottomRight",
                     [](AdmobAds& ads) { ads.ShowBanneronBottomRight(); });
}

// Scene bindings reach the handlers through these strings, so spellings such as
// "CarControlsDiaglogueButtonClicked" and "AdmobIntersitalCall" must match the bindings. Renaming
// a method in C++ needs only a new pointer here, while changing a string also means changing the
// bindings that use it.
LOCKHAUL_COMPONENT(
    MainMenuButtonsHandler, field("SettingsDialog", &MainMenuButtonsHandler::SettingsDialog),
    field("CharacterProfileDialgoue", &MainMenuButtonsHandler::CharacterProfileDialgoue),
    field("SoundSettingsDialogue", &MainMenuButtonsHandler::SoundSettingsDialogue),
    field("CarControlsDialogue", &MainMenuButtonsHandler::CarControlsDialogue),
    field("GraphicsSettingDialogue", &MainMenuButtonsHandler::GraphicsSettingDialogue),
    field("ExitDialog", &MainMenuButtonsHandler::ExitDialog),
    operation("StartButtonPressed", &MainMenuButtonsHandler::StartButtonPressed),
    operation("SettingsButtonPressed", &MainMenuButtonsHandler::SettingsButtonPressed),
    operation("RateUsButtonPressed", &MainMenuButtonsHandler::RateUsButtonPressed),
    operation("MoreAppsButtonPressed", &MainMenuButtonsHandler::MoreAppsButtonPressed),
    operation("PrivacyPolicyButtonPressed", &MainMenuButtonsHandler::PrivacyPolicyButtonPressed),
    operation("ExitButtonPressed", &MainMenuButtonsHandler::ExitButtonPressed),
    operation("SoundControllerDialogueButtonClicked",
              &MainMenuButtonsHandler::SoundControllerDialogueButtonClicked),
    operation("GraphicsSettingDialogueButtonClicked",
              &MainMenuButtonsHandler::GraphicsSettingDialogueButtonClicked),
    operation("CharacterProfileDialogueButtonClicked",
              &MainMenuButtonsHandler::CharacterProfileDialogueButtonClicked),
    operation("CarControlsDiaglogueButtonClicked",
              &MainMenuButtonsHandler::CarControlsDiaglogueButtonClicked),
    operation("AdmobIntersitalCall", &MainMenuButtonsHandler::AdmobIntersitalCall),
    operation("AdmobBanner", &MainMenuButtonsHandler::AdmobBanner));

}  // namespace lockhaul
