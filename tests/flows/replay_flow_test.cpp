// A mission played through the real game and the driver, saved with `replay save`, then played
// back with `replay play` in the gameplay scene loaded anew: it must come to the recorded result
// and earn nothing on the way.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/game_run_test.hpp"

namespace lockhaul {
namespace {

using ReplayFlowTest = testing::GameRunTest;

// The answer `replay status` must give once playback has ended; the script splices it in after an
// `expect`.
constexpr const char* kAsRecorded =
    R"(ok {"asRecorded":true,"finished":true,"hashMatches":true,"mismatch":"","replay":true})";

TEST_F(ReplayFlowTest, ASavedRunPlaysBackToTheRecordedResultAndEarnsNothing) {
    const std::string file = (game_.folder() / "level2.run").string();
    // The first save comes before any mission and must be refused. SelectedLevel counts from zero,
    // so 1 picks level 2. UnlockedLevelsCount is read as 2 both before and after playback, so an
    // award made by the replay would show up as a higher count. Playback gets 4300 frames against
    // the drive's 4000, since the scene has to load again first.
    const std::string script = R"(
replay save )" + file + R"(
expect error no run recorded in this session yet
wait-scene MainMenu 20
expect ok
pref set SelectedLevel int 1
call LoadingManager.LoadScene "Gameplay"
expect ok
wait-scene Gameplay 20
expect ok
frames 30
click Canvas/ObjectiveScreen/Panel/Close
expect ok
autopilot on
expect ok
frames 4000
active Canvas/GameCompleteScreen
expect ok true
pref get UnlockedLevelsCount
expect ok int 2
replay save )" + file + R"(
expect ok
replay status
expect ok {"asRecorded":false,"finished":false,"hashMatches":false,"mismatch":"","replay":false}
replay play )" + file + R"(
expect ok
replay status
expect ok {"asRecorded":false,"finished":false,"hashMatches":false,"mismatch":"","replay":true}
frames 4300
replay status
expect )" + kAsRecorded + R"(
scene
expect ok Gameplay
active Canvas/GameCompleteScreen
expect ok true
pref get UnlockedLevelsCount
expect ok int 2
)";
    const testing::GameRun run = Run(script);
    ExpectPassed(run);
}

TEST_F(ReplayFlowTest, AMissingForeignOrDamagedFileIsRefusedAndTheMenuStays) {
    const std::string folder = game_.folder().string();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // game starts.
    std::ofstream(folder + "/foreign.run") << "GIF89a not a run";
    // The explicit length of 25 keeps the zero bytes: without it the string would end after six,
    // at the first zero. The LHRUN mark is intact, so this file gets past the check that stops
    // foreign.run and fails at unpacking instead.
    std::ofstream(folder + "/damaged.run", std::ios::binary)
        << std::string("LHRUN\x01\0\0\0\x04\0\0\0\x10\0\0\0\0\0\0\0abcd", 25);
    // The folder itself is also tried as a file. The 120 frames at the end give a wrongly started
    // scene load time to show.
    const std::string script = R"(
wait-scene MainMenu 20
expect ok
replay play )" + folder + R"(/none.run
expect error no file )" + folder +
                               R"(/none.run
replay play )" + folder + R"(/foreign.run
expect error )" + folder + R"(/foreign.run: not a recorded run (no LHRUN mark)
replay play )" + folder + R"(/damaged.run
expect error )" + folder + R"(/damaged.run: the recorded run is damaged (it does not unpack)
replay play )" + folder + R"(
expect error no file )" + folder +
                               R"(
replay
expect error usage: replay save FILE | replay play FILE | replay status
frames 120
scene
expect ok MainMenu
replay status
expect ok {"asRecorded":false,"finished":false,"hashMatches":false,"mismatch":"","replay":false}
)";
    ExpectPassed(Run(script));
}

}  // namespace
}  // namespace lockhaul
