/*
 * Plays level 15 in fixed-length frames for the benchmarks and reports how the drive went. The
 * constructor sets process-wide state, such as preferences and the asset root, before Start loads
 * the scene, and the destructor puts back the asset root and log echo. Start must succeed before
 * Report's distance has meaning, since it records the starting position last.
 */
#include "level15_play.hpp"

#include "driving/mission_autopilot.hpp"
#include "mission/game_manager.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/store/prefs.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle_settings.hpp"

namespace lockhaul {
namespace {

constexpr int kLevelIndex = 14;  // level 15
// Frames on the objective screen: the truck settles on its wheels meanwhile.
constexpr int kObjectiveFrames = 60;
// Frames of driving before measuring: traffic has spawned and the truck is on the road.
constexpr int kWarmFrames = 300;

}  // namespace

void PhysicsStepEnd::FixedStep(float) {
    if (start) {
        seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start->at).count();
        ++steps;
    }
}

Level15Play::Level15Play() {
    Log::SetEcho(false);
    Prefs::OpenInMemory();
    Prefs::SetInt("SelectedLevel", kLevelIndex);
    VehicleSettings::Global() = VehicleSettings{};
    PlayerDriveInput::HoldDriverInput(0, 0);
    previousRoot_ = Assets::Root();
    Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
    Assets::ClearCache();
    // The order of these three calls fixes the stepping order; moved elsewhere, a mark would no
    // longer bracket the physics step.
    start_ = &engine_.Subsystem<PhysicsStepStart>();
    engine_.Subsystem<PhysicsWorld>();
    end_ = &engine_.Subsystem<PhysicsStepEnd>();
    end_->start = start_;
}

Level15Play::~Level15Play() {
    Assets::SetRoot(previousRoot_);
    Assets::ClearCache();
    Log::SetEcho(true);
}

std::string Level15Play::Start() {
    if (!engine_.LoadScene("Gameplay")) {
        return "the Gameplay scene did not load";
    }
    Play(kObjectiveFrames);
    GameManager* manager = GameManager::Instance.Get();
    if (!manager) {
        return "the Gameplay scene has no active GameManager";
    }
    if (!manager->hasSelectedLevel() || manager->levelNo != kLevelIndex) {
        return "level 15 did not start (no such level in the level table)";
    }
    player_ = engine_.FindWithTag("Player");
    if (!player_) {
        return "level 15 has no active object tagged Player";
    }
    manager->RemoveObjective();
    player_->AddComponent<MissionAutopilot>();
    complete_ = engine_.FindByPath("Canvas/GameCompleteScreen");
    fail_ = engine_.FindByPath("Canvas/GameFailScreen");
    timeUp_ = engine_.FindByPath("Canvas/TimeUpScreen");
    Play(kWarmFrames);
    // Tested again because the vehicle can disappear during the warm-up, and its position is read
    // below.
    if (!player_) {
        return "the player's vehicle went away while warming up";
    }
    if (Ended()) {
        return "level 15 ended while warming up";
    }
    // The warm-up alone covers 300 / 60 = 5 s of play, so a count of zero means the end mark is
    // not being stepped.
    if (end_->steps == 0 || !(end_->seconds > 0)) {
        return "the physics world's step was not seen between its two marks";
    }
    // Discards lines logged while loading and warming up, so that Report counts only later errors.
    Log::TakeRecorded();
    startPosition_ = player_->transform().position();
    return {};
}

void Level15Play::Play(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine_.Frame(kFrameSeconds);
    }
}

PhysicsWorld& Level15Play::physics() {
    return engine_.Subsystem<PhysicsWorld>();
}

bool Level15Play::Ended() const {
    for (const Ref<GameObject>& screen : {complete_, fail_, timeUp_}) {
        // A screen that was not found is null and counts as not showing.
        if (screen && screen->activeSelf()) {
            return true;
        }
    }
    return false;
}

void Level15Play::Report(benchmark::State& state) {
    // Straight-line distance, not road length; -1 marks a vanished vehicle, as no real distance is
    // negative.
    state.counters["truck_m"] =
        player_ ? glm::length(player_->transform().position() - startPosition_) : -1.0;
    state.counters["ended"] = Ended() ? 1 : 0;
    int errors = 0;
    for (const Log::Line& line : Log::TakeRecorded()) {
        // The increment runs for error lines only: three errors give a count of 3 and the first
        // one's text as label.
        if (line.level == Log::Level::Error && errors++ == 0) {
            state.SetLabel("first error: " + line.text);
        }
    }
    state.counters["log_errors"] = errors;
}

}  // namespace lockhaul
