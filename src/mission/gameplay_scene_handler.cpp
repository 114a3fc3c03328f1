#include "mission/gameplay_scene_handler.hpp"

#include <string>

#include "core/game_constants.hpp"
#include "mission/service_calls.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {
namespace {

constexpr int kDefaultTotalLevels = 15;
constexpr int kDefaultUnlockedLevels = 1;

}  // namespace

void GameplaySceneHandler::Start() {
    Instance = this;
}

void GameplaySceneHandler::UnlockOneMoreLevel() {
    const int total = Prefs::GetInt(GameConstants::TotalLevels, kDefaultTotalLevels);
    const int unlocked = Prefs::GetInt(GameConstants::UnlockedLevelsCount, kDefaultUnlockedLevels);
    // The level just played is not consulted: any completion opens the next locked level.
    if (unlocked < total) {
        Prefs::SetInt(GameConstants::UnlockedLevelsCount, unlocked + 1);
    }
}

int GameplaySceneHandler::NextLevelIndex() {
    int level = Prefs::GetInt(GameConstants::SelectedLevel, 0) + 1;
    if (level >= Prefs::GetInt(GameConstants::TotalLevels, kDefaultTotalLevels)) {
        level = Random::Range(0, kRandomLevelCount);
    }
    return level;
}

void GameplaySceneHandler::GameCompleted() {
    if (GameObject* screen = gameCompleteScreen.Get()) {
        screen->SetActive(true);
        UnlockOneMoreLevel();
        ServiceCalls::PauseTimer();
    }
    ServiceCalls::ShowGameCompleteAd();
}

void GameplaySceneHandler::ShowFailure(const Ref<GameObject>& screen) {
    if (GameObject* shown = screen.Get()) {
        shown->SetActive(true);
        ServiceCalls::PauseTimer();
    }
    ServiceCalls::ShowGameFailAd();
}

void GameplaySceneHandler::GameFailed() {
    ShowFailure(gameFailScreen);
}

void GameplaySceneHandler::TimesUp() {
    ShowFailure(timeUpScreen);
}

void GameplaySceneHandler::PauseButtonPressed() {
    ServiceCalls::PlayButtonClickSound();
    if (GameObject* screen = gamePauseScreen.Get()) {
        screen->SetActive(true);
    }
    // Only the countdown stops; game time, physics and traffic run on behind the menu.
    ServiceCalls::PauseTimer();
    ServiceCalls::ShowGameCompleteAd();
}

void GameplaySceneHandler::ResumeButtonPressed() {
    ServiceCalls::PlayButtonClickSound();
    Time::SetTimeScale(1);
    ServiceCalls::ResumeTimer();
    if (GameObject* screen = gamePauseScreen.Get()) {
        screen->SetActive(false);
    }
}

void GameplaySceneHandler::HomeButtonPressed() {
    ServiceCalls::PlayButtonClickSound();
    ServiceCalls::LoadScene(std::string(GameConstants::MainMenu));
}

void GameplaySceneHandler::RestartButtonPressed() {
    ServiceCalls::PlayButtonClickSound();
    ServiceCalls::LoadScene(std::string(GameConstants::Gameplay));
}

void GameplaySceneHandler::NextButtonPressed() {
    ServiceCalls::PlayButtonClickSound();
    Time::SetTimeScale(1);
    Prefs::SetInt(GameConstants::SelectedLevel, NextLevelIndex());
    ServiceCalls::LoadScene(std::string(GameConstants::Gameplay));
}

LOCKHAUL_COMPONENT(GameplaySceneHandler,
                   field("gameCompleteScreen", &GameplaySceneHandler::gameCompleteScreen),
                   field("gameFailScreen", &GameplaySceneHandler::gameFailScreen),
                   field("gamePauseScreen", &GameplaySceneHandler::gamePauseScreen),
                   field("timeUpScreen", &GameplaySceneHandler::timeUpScreen),
                   operation("GameCompleted", &GameplaySceneHandler::GameCompleted),
                   operation("GameFailed", &GameplaySceneHandler::GameFailed),
                   operation("TimesUp", &GameplaySceneHandler::TimesUp),
                   operation("PauseButtonPressed", &GameplaySceneHandler::PauseButtonPressed),
                   operation("ResumeButtonPressed", &GameplaySceneHandler::ResumeButtonPressed),
                   operation("HomeButtonPressed", &GameplaySceneHandler::HomeButtonPressed),
                   operation("RestartButtonPressed", &GameplaySceneHandler::RestartButtonPressed),
                   operation("NextButtonPressed", &GameplaySceneHandler::NextButtonPressed),
                   instance(&GameplaySceneHandler::Instance));

}  // namespace lockhaul
