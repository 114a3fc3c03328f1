#include <gtest/gtest.h>

#include <cstdio>

#include "driving/mission_autopilot.hpp"
#include "mission/game_manager.hpp"
#include "platform/engine/game_object.hpp"
#include "support/case_names.hpp"
#include "support/level_play.hpp"
#include "support/replay_check.hpp"

namespace lockhaul {
namespace {

using testing::ExpectWonWithAFifthOfTheTimeLeft;
using testing::LevelPlay;
using testing::LevelResult;

// One level of the shipped Gameplay scene, played by the mission autopilot on the headless
// engine from the closed objective screen until a result screen shows or the time runs out.
class LevelWinnabilityTest : public testing::LevelPlayTest {
protected:
    LevelResult Play(LevelPlay& play) {
        if (!play.ok()) {
            return {};
        }
        GameObject& truck = play.vehicle();
        // The vehicle the level names is the one shown, and the one driven.
        EXPECT_EQ(&truck, play.manager().selectedLevelInfo.levelVehicle.Get());
        truck.AddComponent<MissionAutopilot>();
        play.PlayToResult([](int) {});
        return play.Result();
    }
};

// Cargo allowances of the level table, by level index.
constexpr int kAllowance[15] = {0, 0, 2, 0, 2, 0, 1, 0, 2, 1, 1, 1, 1, 1, 0};

#ifdef LOCKHAUL_SANITIZED_TESTS
// A replay costs as much again as the drive, five to ten CPU-seconds under the sanitizers: the
// shortest cargo level (3) and the busiest (15) stand for the table there.
bool Replayed(int index) {
    return index == 2 || index == 14;
}
#else
bool Replayed(int) {
    return true;
}
#endif

// The run is recorded as every mission is, and replayed afterwards: the level's one autopilot
// drive serves both checks (a drive of every level is the dearest thing in the suite).
TEST_P(LevelWinnabilityTest,
       TheAutopilotWinsWithAFifthOfTheTimeLeftAndTheCargoAllowedAndItsRunReplaysAlike) {
    const int index = GetParam();
    LevelPlay play(index);
    const LevelResult out = Play(play);
    std::printf(
        "[ level %2d ] %s, %s, time left %.0f of %.0f sixtieths (%.0f%%), crates lost %d of %d\n",
        index + 1, out.vehicle.c_str(), out.completed ? "won" : (out.failed ? "failed" : "not won"),
        out.timeLeft, out.levelTime, out.levelTime > 0 ? 100.0 * out.timeLeft / out.levelTime : 0.0,
        out.piecesLost, out.pieces);
    ExpectWonWithAFifthOfTheTimeLeft(out);
    EXPECT_LE(out.piecesLost, kAllowance[index]);
    if (play.ok() && Replayed(index)) {
        testing::ExpectTheRunReplaysAlike(play, out);
    }
}

INSTANTIATE_TEST_SUITE_P(LevelWinnability, LevelWinnabilityTest, ::testing::Range(0, 15),
                         testing::IntCaseName);

}  // namespace
}  // namespace lockhaul
