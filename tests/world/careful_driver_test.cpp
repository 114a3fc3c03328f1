#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/game_object.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "support/case_names.hpp"
#include "support/level_play.hpp"
#include "world/careful_driver.hpp"
#include "world/careful_driver_view.hpp"

namespace lockhaul::testing {
namespace {

// The player decides every 0.1 s of game time: every sixth frame.
constexpr int kFramesPerDecision =
    static_cast<int>(CarefulDriver::kDecisionSeconds / LevelPlay::kFrameSeconds + 0.5);
static_assert(kFramesPerDecision == 6);
// The wheels turned this far (degrees) count as a turn, where the turn speed holds.
constexpr float kTurningDegrees = 10.0f;

struct CarefulRun {
    LevelResult result;
    float topSpeed = 0;    // m/s, fastest at any frame
    float cargoSpeed = 0;  // fastest with cargo aboard
    float turnSpeed = 0;   // fastest with the wheels turned
    int backOuts = 0;
    float secondsWaited = 0;
};

// One level of the shipped Gameplay scene, played on the touch controls by the careful driver.
class CarefulDriverLevelTest : public LevelPlayTest {
protected:
    CarefulRun Play(int index) {
        CarefulRun run;
        LevelPlay play(index);
        if (!play.ok()) {
            return run;
        }
        Vehicle* driven = play.vehicle().GetComponent<Vehicle>();
        if (!driven) {
            ADD_FAILURE() << "the level's vehicle has no Vehicle";
            return run;
        }
        CarefulDriverView view(play.vehicle());
        CarefulDriver driver;
        bool cargoAboard = false;
        play.PlayToResult([&](int frame) {
            if (frame % kFramesPerDecision == 0) {
                const DriverView seen = view.Look();
                cargoAboard = seen.cargoAboard;
                const TouchInput input = driver.Decide(seen);
                PlayerDriveInput::HoldDriverInput(static_cast<float>(input.throttle),
                                                  static_cast<float>(input.steer));
            }
            // The speed the last frame left, so every frame of the run is measured.
            const float speed = std::abs(driven->forwardSpeed());
            run.topSpeed = std::max(run.topSpeed, speed);
            if (cargoAboard) {
                run.cargoSpeed = std::max(run.cargoSpeed, speed);
            }
            if (std::abs(driven->steerAngle()) > kTurningDegrees) {
                run.turnSpeed = std::max(run.turnSpeed, speed);
            }
        });
        run.result = play.Result();
        run.backOuts = driver.backOuts();
        run.secondsWaited = driver.secondsWaited();
        return run;
    }
};

TEST_P(CarefulDriverLevelTest, ACarefulTouchPlayerWinsWithAFifthOfTheTimeLeftAndTheCargoAllowed) {
    const int index = GetParam();
    const CarefulRun run = Play(index);
    const LevelResult& out = run.result;
    std::printf(
        "[ level %2d ] %s, %s, time left %.0f of %.0f sixtieths (%.0f%%), crates lost %d of %d "
        "(allowed %d), fastest %.1f m/s (%.1f with cargo, %.1f turning), backed out %d times, "
        "waited %.0f s\n",
        index + 1, out.vehicle.c_str(), out.completed ? "won" : (out.failed ? "failed" : "not won"),
        out.timeLeft, out.levelTime, out.levelTime > 0 ? 100.0 * out.timeLeft / out.levelTime : 0.0,
        out.piecesLost, out.pieces, out.allowance, run.topSpeed, run.cargoSpeed, run.turnSpeed,
        run.backOuts, run.secondsWaited);
    ExpectWonWithAFifthOfTheTimeLeft(out);
    EXPECT_LE(out.piecesLost, out.allowance);
    // The player kept to a careful player's speeds all the way.
    EXPECT_LE(run.topSpeed, CarefulDriver::kTopSpeed);
    EXPECT_LE(run.cargoSpeed, CarefulDriver::kCargoSpeed);
    EXPECT_LE(run.turnSpeed, CarefulDriver::kTurnSpeed);
}

#ifdef LOCKHAUL_SANITIZED_TESTS
// A level costs ten to twenty CPU-seconds under the sanitizers, where the autopilot's table
// already drives all fifteen and the driver's rules run in full: the shortest cargo level (3)
// stands for the table there.
INSTANTIATE_TEST_SUITE_P(CarefulDriver, CarefulDriverLevelTest, ::testing::Values(2), IntCaseName);
#else
INSTANTIATE_TEST_SUITE_P(CarefulDriver, CarefulDriverLevelTest, ::testing::Range(0, 15),
                         IntCaseName);
#endif

}  // namespace
}  // namespace lockhaul::testing
