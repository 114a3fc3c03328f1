#include "menus/main_menu_buttons_handler.hpp"

#include <exception>
#include <stdexcept>
#include <string>

#include "ads/admob_ads.hpp"
#include "core/game_constants.hpp"
#include "core/loading_manager.hpp"
#include "core/sound_and_music_controller.hpp"
#include "menus/store_links.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {
namespace {

template <class T>
T& Required(const Ref<T>& instance, const char* typeName) {
    T* service = instance.Get();
    if (!service) {
        throw std::runtime_error(std::string(typeName) + " has no registered instance");
    }
    return *service;
}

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

void ShowInterstitial() {
    if (AdmobAds* ads = AdmobAds::Instance.Get()) {
        ads->ShowInterstitial();
    }
}

}  // namespace

void MainMenuButtonsHandler::Start() {
    try {
        Required(LoadingManager::Instance, "LoadingManager").HideLoading();
        Required(SoundAndMusicController::Instance, "SoundAndMusicController").SetMainMenuMusic();
        Hide(SoundSettingsDialogue);
        Hide(CarControlsDialogue);
        Hide(GraphicsSettingDialogue);
    } catch (const std::exception& e) {
        Log::Error(e.what());
    }
    if (AdmobAds* ads = AdmobAds::Instance.Get()) {
        ads->ShowBanner();
    }
}

void MainMenuButtonsHandler::Update() {
    if (Input::GetKeyDown(Key::Escape)) {
        Show(ExitDialog);
    }
}

void MainMenuButtonsHandler::StartButtonPressed() {
    SoundAndMusicController::PlayButtonClickIfRegistered();
    if (LoadingManager* loader = LoadingManager::Instance.Get()) {
        loader->LoadScene(std::string(GameConstants::LevelSelection));
    } else {
        Log::Error("LoadingManager has no registered instance");
    }
}

void MainMenuButtonsHandler::SettingsButtonPressed() {
    SoundAndMusicController::PlayButtonClickIfRegistered();
    Show(SettingsDialog);
}

void MainMenuButtonsHandler::RateUsButtonPressed() {
    SoundAndMusicController::PlayButtonClickIfRegistered();
    StoreLinks::OpenStorePage();
}

void MainMenuButtonsHandler::MoreAppsButtonPressed() {
    SoundAndMusicController::PlayButtonClickIfRegistered();
    StoreLinks::OpenDeveloperPage();
}

void MainMenuButtonsHandler::PrivacyPolicyButtonPressed() {
    SoundAndMusicController::PlayButtonClickIfRegistered();
    StoreLinks::OpenPrivacyPage();
}

void MainMenuButtonsHandler::ExitButtonPressed() {
    SoundAndMusicController::PlayButtonClickIfRegistered();
    Show(ExitDialog);
    ShowInterstitial();
}

void MainMenuButtonsHandler::SoundControllerDialogueButtonClicked() {
    SoundAndMusicController::PlayButtonClickIfRegistered();
    Show(SoundSettingsDialogue);
}

void MainMenuButtonsHandler::GraphicsSettingDialogueButtonClicked() {
    SoundAndMusicController::PlayButtonClickIfRegistered();
    Show(GraphicsSettingDialogue);
}

void MainMenuButtonsHandler::CharacterProfileDialogueButtonClicked() {
    SoundAndMusicController::PlayButtonClickIfRegistered();
    Show(CharacterProfileDialgoue);
}

void MainMenuButtonsHandler::CarControlsDiaglogueButtonClicked() {
    SoundAndMusicController::PlayButtonClickIfRegistered();
    Show(CarControlsDialogue);
}

void MainMenuButtonsHandler::AdmobIntersitalCall() {
    ShowInterstitial();
}

void MainMenuButtonsHandler::AdmobBanner() {
    if (AdmobAds* ads = AdmobAds::Instance.Get()) {
        ads->ShowBanneronBottomRight();
    }
}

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
