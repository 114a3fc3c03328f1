/*
 * Decides the mission's result once and runs the menus around it. Completion, failure and time-up
 * each check outcome_ first, so the earliest report closes the mission and later ones return
 * without effect. A result then goes to ReplaySession, the result screen and, outside a replay,
 * the stored progress and the ad call. The pause menu shares paused_ and timeScaleBeforePause_
 * between its buttons, and the buttons that load a scene deal with the time scale before they ask
 * for the load.
 */
#include "mission/gameplay_scene_handler.hpp"

#include <string>

#include "core/game_constants.hpp"
#include "mission/game_manager.hpp"
#include "mission/level_fail_on_empty_trailer.hpp"
#include "mission/level_stars.hpp"
#include "mission/service_calls.hpp"
#include "mission/timer.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"
#include "platform/store/prefs.hpp"
#include "replay/replay_session.hpp"

namespace lockhaul {
namespace {

// Fallback for a store without a total. It equals LevelStars::kLevelCount, so with it the star
// records cover every index from 0 to 14.
constexpr int kDefaultTotalLevels = 15;
constexpr int kDefaultUnlockedLevels = 1;

}  // namespace

// ParkingHandler reaches this handler through Instance, while LevelFailOnEmptyTrailer looks the
// component up in its own Start.
void GameplaySceneHandler::Start() {
    Instance = this;
}

void GameplaySceneHandler::UnlockOneMoreLevel() {
    const int total = Prefs::GetInt(GameConstants::TotalLevels, kDefaultTotalLevels);
    const int unlocked = Prefs::GetInt(GameConstants::UnlockedLevelsCount, kDefaultUnlockedLevels);
    // The level just played is not consulted: any completion opens the next locked level.
    if (unlocked < total) {
        // With the fallbacks 15 and 1, the first completion stores 2. Once 15 is stored the check
        // fails and nothing more is written.
        Prefs::SetInt(GameConstants::UnlockedLevelsCount, unlocked + 1);
    }
}

int GameplaySceneHandler::NextLevelIndex() {
    // The stored level is checked before adding to it: an edited store may hold any integer, and
    // the largest one would overflow.
    const long long next = Prefs::GetInt(GameConstants::SelectedLevel, 0) + 1LL;
    // With 15 levels, a stored 13 gives 14, while a stored 14 gives 15, which is past the last
    // index and draws a random level. A negative stored level also ends up here, since next is
    // then below 1.
    if (next < 1 || next >= Prefs::GetInt(GameConstants::TotalLevels, kDefaultTotalLevels)) {
        return Random::Range(0, kRandomLevelCount);
    }
    // The cast loses nothing: next is at least 1 and below a total that is itself an int.
    return static_cast<int>(next);
}

int GameplaySceneHandler::StarsOfThisWin() {
    float timeLeft = 0;
    const GameManager* manager = GameManager::Instance.Get();
    const Timer* timer = Timer::Instance.Get();
    // The limit must be above zero because it is the divisor. Without a manager, a timer or a
    // limit the fraction stays 0, so the win earns its single base star. A CurrentTime of 5400
    // against a limit of 10800 gives 0.5.
    if (manager && timer && manager->selectedLevelInfo.levelTime > 0) {
        timeLeft = timer->CurrentTime / manager->selectedLevelInfo.levelTime;
    }
    const LevelFailOnEmptyTrailer* cargo = FindObjectOfType<LevelFailOnEmptyTrailer>();
    // A level without a cargo counter counts as having lost nothing, which leaves the third star
    // within reach.
    return LevelStars::ForWin(timeLeft, cargo ? cargo->piecesLost() : 0);
}

// Reads SelectedLevel at the moment of the win, before NextButtonPressed overwrites it with the
// following level.
void GameplaySceneHandler::RecordStars() {
    LevelStars::Record(Prefs::GetInt(GameConstants::SelectedLevel, 0), StarsOfThisWin());
}

void GameplaySceneHandler::GameCompleted() {
    if (outcome_ != Outcome::Open) {
        return;
    }
    // Set ahead of the calls below, so a second report arriving while they run already finds the
    // mission decided.
    outcome_ = Outcome::Won;
    ReplaySession::OutcomeDecided(RunOutcome::Completed);
    // A replay shows the result it had, and earns nothing: no level, stars or ad.
    const bool replay = ReplaySession::IsReplay();
    if (GameObject* screen = gameCompleteScreen.Get()) {
        screen->SetActive(true);
        if (!replay) {
            UnlockOneMoreLevel();
            RecordStars();
        }
        ServiceCalls::PauseTimer(*this);
    }
    if (!replay) {
        ServiceCalls::ShowGameCompleteAd(*this);
    }
}

// Shared path of GameFailed and TimesUp, which differ in the screen and the RunOutcome they pass.
// Both end as Outcome::Lost, and neither touches stored levels or stars.
void GameplaySceneHandler::ShowFailure(const Ref<GameObject>& screen, RunOutcome outcome) {
    if (outcome_ != Outcome::Open) {
        return;
    }
    outcome_ = Outcome::Lost;
    ReplaySession::OutcomeDecided(outcome);
    if (GameObject* shown = screen.Get()) {
        shown->SetActive(true);
        ServiceCalls::PauseTimer(*this);
    }
    if (!ReplaySession::IsReplay()) {
        ServiceCalls::ShowGameFailAd(*this);
    }
}

void GameplaySceneHandler::GameFailed() {
    ShowFailure(gameFailScreen, RunOutcome::Failed);
}

void GameplaySceneHandler::TimesUp() {
    ShowFailure(timeUpScreen, RunOutcome::TimeUp);
}

void GameplaySceneHandler::PauseButtonPressed() {
    // A replay runs on its recorded frame times; a standstill would not be one of them.
    if (ReplaySession::IsReplay()) {
        return;
    }
    ServiceCalls::PlayButtonClickSound(*this);
    if (GameObject* screen = gamePauseScreen.Get()) {
        screen->SetActive(true);
    }
    // The world stands still behind the menu: physics, traffic, cargo and delayed calls all run
    // on game time, so a time scale of 0 holds them exactly where they are.
    if (!paused_) {
        // The scale is saved on the first press only. A second press while paused would otherwise
        // save the 0 set below, and EndPause would then restore a standstill.
        paused_ = true;
        timeScaleBeforePause_ = Time::timeScale();
        Time::SetTimeScale(0);
    }
    ServiceCalls::PauseTimer(*this);
    ServiceCalls::ShowGameCompleteAd(*this);
}

// Does nothing unless the pause menu is open, so Home and Restart can call it from a result screen
// too.
void GameplaySceneHandler::EndPause() {
    if (paused_) {
        paused_ = false;
        Time::SetTimeScale(timeScaleBeforePause_);
    }
}

void GameplaySceneHandler::ResumeButtonPressed() {
    ServiceCalls::PlayButtonClickSound(*this);
    // Clearing the flag keeps a later EndPause from bringing back the scale saved by this pause.
    paused_ = false;
    Time::SetTimeScale(1);
    ServiceCalls::ResumeTimer(*this);
    if (GameObject* screen = gamePauseScreen.Get()) {
        screen->SetActive(false);
    }
}

void GameplaySceneHandler::HomeButtonPressed() {
    ServiceCalls::PlayButtonClickSound(*this);
    // Leaving from the pause menu must not carry its standstill into the next scene.
    EndPause();
    ServiceCalls::LoadScene(*this, std::string(GameConstants::MainMenu));
}

void GameplaySceneHandler::RestartButtonPressed() {
    ServiceCalls::PlayButtonClickSound(*this);
    EndPause();
    // SelectedLevel is left as it is, so the reloaded scene finds the same level in the store.
    ServiceCalls::LoadScene(*this, std::string(GameConstants::Gameplay));
}

void GameplaySceneHandler::NextButtonPressed() {
    ServiceCalls::PlayButtonClickSound(*this);
    paused_ = false;
    Time::SetTimeScale(1);
    // Stored before the load is requested, so the new choice is already in place for the reloaded
    // scene.
    Prefs::SetInt(GameConstants::SelectedLevel, NextLevelIndex());
    ServiceCalls::LoadScene(*this, std::string(GameConstants::Gameplay));
}

// The strings are the registered names. Renaming a C++ member does not change them, so the two
// have to be kept in step by hand.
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
