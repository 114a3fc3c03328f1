/*
 * Sets up the chosen level and holds its countdown until the objective screen is closed. Start
 * settles the level number, then InitLevel creates the content, InitVehicle places the vehicle and
 * ShowObjective pauses the timer. Closing the screen goes through RemoveObjective to StartMission,
 * which starts the clock with the level's time. ReplaySession is told when the scene starts and
 * ends and when the vehicle is ready, and it has a say in both the level played and the closing of
 * the objective.
 */
#include "mission/game_manager.hpp"

#include <string>

#include "core/game_constants.hpp"
#include "core/loading_manager.hpp"
#include "core/service_call.hpp"
#include "core/sound_and_music_controller.hpp"
#include "mission/service_calls.hpp"
#include "mission/timer.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/text.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "replay/replay_session.hpp"

namespace lockhaul {
void GameManager::Awake() {
    Instance = this;
    // Before the scene's first frame: the run is recorded (or a replay given back) from it.
    ReplaySession::SceneStarting(this);
}

void GameManager::OnDestroy() {
    ReplaySession::SceneEnded(this);
}

void GameManager::Start() {
    // Without the first scene neither service exists; the level is still set up.
    ServiceCall::Run(*this, LoadingManager::Instance, "HideLoading",
                     [](LoadingManager& loader) { loader.HideLoading(); });
    ServiceCall::Run(*this, SoundAndMusicController::Instance, "SetGameplayMusic",
                     [](SoundAndMusicController& sound) { sound.SetGameplayMusic(); });
    const int selected = Prefs::GetInt(GameConstants::SelectedLevel, 0);
    // The sign is tested before the cast, because a negative number would turn into a huge index.
    // A selection outside the table gives a limit of 0.
    const float limit = selected >= 0 && static_cast<size_t>(selected) < levelsInfo.size()
                            ? levelsInfo[static_cast<size_t>(selected)].levelTime
                            : 0.0f;
    // A replay plays the level it recorded.
    levelNo = ReplaySession::LevelToPlay(selected, limit);
    InitLevel();
    // Set by InitLevel, which therefore has to run first; InitVehicle relies on the level data it
    // selects.
    if (hasSelectedLevel_) {
        InitVehicle();
    } else {
        Log::Error("The level table has no level " + std::to_string(levelNo) +
                   "; no level content or vehicle is set up");
    }
    // Runs even when no level was found, so the objective screen still appears.
    ShowObjective();
    if (ObjectiveText) {
        ObjectiveText->SetText(selectedLevelInfo.ObjectiveText);
    }
}

// Levels are matched by their zero-based place in the table. A number outside it matches nothing
// and leaves hasSelectedLevel_ as it was.
void GameManager::InitLevel() {
    for (size_t i = 0; i < levelsInfo.size(); ++i) {
        if (static_cast<long long>(i) != levelNo) {
            continue;
        }
        selectedLevelInfo = levelsInfo[i];
        // Set before the template check, so a level without content still gets its vehicle and
        // objective.
        hasSelectedLevel_ = true;
        if (!selectedLevelInfo.levelObject) {
            Log::Error("Level " + std::to_string(levelNo) + " has no level content template");
            continue;
        }
        if (GameObject* content = Instantiate(*selectedLevelInfo.levelObject)) {
            content->SetActive(true);
        }
    }
    if (timerText) {
        timerText->SetText("00:00");
    }
}

void GameManager::InitVehicle() {
    const LevelInfo& level = selectedLevelInfo;
    GameObject* vehicle = level.levelVehicle.Get();
    // Without a player position the vehicle stays where the scene put it, but it is still shown
    // below.
    if (vehicle && level.playerPosition) {
        vehicle->transform().SetPosition(level.playerPosition->position());
        vehicle->transform().SetRotation(level.playerPosition->rotation());
        // Called once both position and rotation are set, so the engine is told of the finished
        // move.
        Engine::Current().Teleported(*vehicle);
    }
    if (MeshRenderer* renderer = level.levelVehicleMainRenderer.Get()) {
        renderer->SetMaterial(level.levelVehicleMainMaterial);
    }
    if (vehicle) {
        // Shown only after it has been placed and given its material, so it does not become active
        // at its old spot.
        vehicle->SetActive(true);
        if (Vehicle* driven = vehicle->GetComponent<Vehicle>()) {
            ReplaySession::VehicleReady(*driven);
        }
    }
    // Runs whether or not the level has a vehicle; empty entries are skipped.
    for (const Ref<GameObject>& object : level.ObjectstoEnable) {
        if (object) {
            object->SetActive(true);
        }
    }
}

void GameManager::ShowObjective() {
    if (ObjectiveScreen) {
        ObjectiveScreen->SetActive(true);
    }
    // The countdown does not run while the objective is up.
    ServiceCalls::PauseTimer(*this);
}

void GameManager::RemoveObjective() {
    // When the replay session answers false, the screen stays up and the mission does not start.
    if (!ReplaySession::ObjectiveClosing()) {
        return;
    }
    StartMission();
}

void GameManager::StartMission() {
    ServiceCalls::PlayButtonClickSound(*this);
    // Also ends the slowdown a rate prompt may have set when the scene started.
    Time::SetTimeScale(1);
    // Lifts the pause set by ShowObjective before the countdown is started with the level's time.
    ServiceCalls::ResumeTimer(*this);
    if (Timer* own = timer.Get()) {
        own->StartTimer(selectedLevelInfo.levelTime);
    } else {
        Log::Error("GameManager has no timer; the countdown does not start");
    }
    // Reached without a timer too, so the player is not left behind the objective screen.
    if (ObjectiveScreen) {
        ObjectiveScreen->SetActive(false);
    }
}

LOCKHAUL_COMPONENT(GameManager, field("levelsInfo", &GameManager::levelsInfo),
                   field("ObjectiveScreen", &GameManager::ObjectiveScreen),
                   field("timer", &GameManager::timer), field("timerText", &GameManager::timerText),
                   field("ObjectiveText", &GameManager::ObjectiveText),
                   field("parkingImage", &GameManager::parkingImage),
                   field("selectedLevelInfo", &GameManager::selectedLevelInfo),
                   field("levelNo", &GameManager::levelNo),
                   operation("RemoveObjective", &GameManager::RemoveObjective),
                   instance(&GameManager::Instance));

}  // namespace lockhaul
