#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "mission/game_manager.hpp"
#include "mission/inactive_on_collision_with_ground.hpp"
#include "mission/level_fail_on_empty_trailer.hpp"
#include "mission/timer.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_settings.hpp"
#include "support/case_names.hpp"
#include "world/careful_driver.hpp"
#include "world/careful_driver_view.hpp"

namespace lockhaul::testing {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesPerDecision = 6;
// Frames shown before the objective is closed: the vehicle settles on its wheels meanwhile.
constexpr int kObjectiveFrames = 60;
// The wheels turned this far (degrees) count as a turn, where the turn speed holds.
constexpr float kTurningDegrees = 10.0f;

struct CarefulRun {
    std::string vehicle;
    bool completed = false;
    bool failed = false;
    bool timeUp = false;
    float levelTime = 0;  // sixtieths
    float timeLeft = 0;   // sixtieths, as the timer showed when a result screen came up
    int pieces = 0;
    int piecesLost = 0;
    int allowance = 0;
    float topSpeed = 0;    // m/s, fastest at any frame
    float cargoSpeed = 0;  // fastest with cargo aboard
    float turnSpeed = 0;   // fastest with the wheels turned
    int backOuts = 0;
    float secondsWaited = 0;
};

class CarefulDriverLevelTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Prefs::OpenInMemory();
        VehicleSettings::Global() = VehicleSettings{};
        PlayerDriveInput::HoldDriverInput(0, 0);
        previousRoot_ = Assets::Root();
        Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
        Assets::ClearCache();
    }
    void TearDown() override {
        PlayerDriveInput::HoldDriverInput(0, 0);
        Assets::SetRoot(previousRoot_);
        Assets::ClearCache();
        Log::SetEcho(true);
    }

    CarefulRun Play(int index) {
        CarefulRun run;
        Prefs::SetInt("SelectedLevel", index);
        Engine engine;
        EXPECT_TRUE(engine.LoadScene("Gameplay"));
        for (int i = 0; i < kObjectiveFrames; ++i) {
            engine.Frame(kFrame);
        }
        GameManager* manager = GameManager::Instance.Get();
        GameObject* vehicle = engine.FindWithTag("Player");
        GameObject* complete = engine.FindByPath("Canvas/GameCompleteScreen");
        GameObject* fail = engine.FindByPath("Canvas/GameFailScreen");
        GameObject* timeUp = engine.FindByPath("Canvas/TimeUpScreen");
        Vehicle* driven = vehicle ? vehicle->GetComponent<Vehicle>() : nullptr;
        if (!manager || !driven || !complete || !fail || !timeUp || !Timer::Instance) {
            ADD_FAILURE()
                << "the Gameplay scene lacks its manager, level vehicle or result screens";
            return run;
        }
        run.levelTime = manager->selectedLevelInfo.levelTime;
        run.vehicle = vehicle->name();
        if (auto* cargo = engine.FindObjectOfType<LevelFailOnEmptyTrailer>()) {
            run.allowance = cargo->TotalActiveObjects;
        }
        manager->RemoveObjective();
        CarefulDriverView view(*vehicle);
        CarefulDriver driver;
        const int limit = static_cast<int>(run.levelTime) + 120;
        bool cargoAboard = false;
        for (int frame = 0; frame < limit; ++frame) {
            if (frame % kFramesPerDecision == 0) {
                const DriverView seen = view.Look();
                cargoAboard = seen.cargoAboard;
                const TouchInput input = driver.Decide(seen);
                PlayerDriveInput::HoldDriverInput(static_cast<float>(input.throttle),
                                                  static_cast<float>(input.steer));
            }
            engine.Frame(kFrame);
            const float speed = std::abs(driven->forwardSpeed());
            run.topSpeed = std::max(run.topSpeed, speed);
            if (cargoAboard) {
                run.cargoSpeed = std::max(run.cargoSpeed, speed);
            }
            if (std::abs(driven->steerAngle()) > kTurningDegrees) {
                run.turnSpeed = std::max(run.turnSpeed, speed);
            }
            if (complete->activeSelf() || fail->activeSelf() || timeUp->activeSelf()) {
                break;
            }
        }
        run.completed = complete->activeSelf();
        run.failed = fail->activeSelf();
        run.timeUp = timeUp->activeSelf();
        run.timeLeft = Timer::Instance->CurrentTime;
        run.backOuts = driver.backOuts();
        run.secondsWaited = driver.secondsWaited();
        for (GameObject* root : engine.Roots()) {
            for (auto* piece : root->GetComponentsInChildren<InactiveOnCollisionWithGround>(true)) {
                ++run.pieces;
                run.piecesLost += piece->gameObject().activeSelf() ? 0 : 1;
            }
        }
        return run;
    }

private:
    std::filesystem::path previousRoot_;
};

TEST_P(CarefulDriverLevelTest, ACarefulTouchPlayerWinsWithAFifthOfTheTimeLeftAndTheCargoAllowed) {
    const int index = GetParam();
    const CarefulRun run = Play(index);
    std::printf(
        "[ level %2d ] %s, %s, time left %.0f of %.0f sixtieths (%.0f%%), crates lost %d of %d "
        "(allowed %d), fastest %.1f m/s (%.1f with cargo, %.1f turning), backed out %d times, "
        "waited %.0f s\n",
        index + 1, run.vehicle.c_str(), run.completed ? "won" : (run.failed ? "failed" : "not won"),
        run.timeLeft, run.levelTime, run.levelTime > 0 ? 100.0 * run.timeLeft / run.levelTime : 0.0,
        run.piecesLost, run.pieces, run.allowance, run.topSpeed, run.cargoSpeed, run.turnSpeed,
        run.backOuts, run.secondsWaited);
    EXPECT_TRUE(run.completed) << "the complete screen never showed";
    EXPECT_FALSE(run.failed) << "the cargo allowance was used up";
    EXPECT_FALSE(run.timeUp);
    EXPECT_GT(run.levelTime, 0);
    EXPECT_GE(run.timeLeft, 0.2f * run.levelTime) << "less than a fifth of the time left";
    EXPECT_LE(run.piecesLost, run.allowance);
    // The player kept to a careful player's speeds all the way.
    EXPECT_LE(run.topSpeed, CarefulDriver::kTopSpeed);
    EXPECT_LE(run.cargoSpeed, CarefulDriver::kCargoSpeed);
    EXPECT_LE(run.turnSpeed, CarefulDriver::kTurnSpeed);
}

INSTANTIATE_TEST_SUITE_P(CarefulDriver, CarefulDriverLevelTest, ::testing::Range(0, 15),
                         IntCaseName);

}  // namespace
}  // namespace lockhaul::testing
