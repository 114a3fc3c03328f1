// Watching the best run and racing its ghost in the real game, headless, from a fresh
// installation: level 1 won by the mission autopilot, its best run watched from the result
// screen to its own result, watched again and left halfway, started from level selection, then
// driven again beside the ghost, and the Ghost switch kept across a restart of the game.

#include <string>

#include <gtest/gtest.h>

#include "flows/flow_scripts.hpp"
#include "support/game_run_test.hpp"

namespace lockhaul {
namespace {

using WatchBestFlowTest = testing::GameRunTest;

// The autopilot wins level 1 in about 80 seconds of its three minutes; the replay takes as long.
constexpr const char* kWholeRun = "wait 100\n";

TEST_F(WatchBestFlowTest, AWonLevelIsWatchedToItsResultThenRacedAsAGhostTheSwitchHides) {
    std::string script = std::string(testing::kEnterLevelSelection) + R"(
active Canvas/WatchBest
expect ok false
click Canvas/Next
expect ok
wait-scene Gameplay 20
expect ok
frames 2
active Canvas/ReplayHud/Badge
expect ok false
active Canvas/DrivingScreen
expect ok true
click Canvas/ObjectiveScreen/Panel/Close
expect ok
autopilot on
expect ok
)" + kWholeRun + R"(
active Canvas/GameCompleteScreen
expect ok true
active Ghost/Look
expect error no object Ghost/Look
active Canvas/GameCompleteScreen/Panel/Next
expect ok true
active Canvas/GameCompleteScreen/Panel/WatchBest
expect ok true
active Canvas/GameCompleteScreen/Panel/Leave
expect ok false
pref get UnlockedLevelsCount
expect ok int 2
click Canvas/GameCompleteScreen/Panel/WatchBest
expect ok
wait 3
active Canvas/ReplayHud/Badge
expect ok true
active Canvas/DrivingScreen
expect ok false
active Canvas/HUD/PauseButton
expect ok false
active Canvas/ObjectiveScreen/Panel/Close
expect ok false
active Canvas/HUD/TimerText
expect ok true
get MainCamera:VehicleCamera.view
expect ok 0
click Canvas/ReplayHud/CameraButton
expect ok
get MainCamera:VehicleCamera.view
expect ok 1
)" + kWholeRun + R"(
active Canvas/GameCompleteScreen
expect ok true
replay status
expect ok {"asRecorded":true,"finished":true,"hashMatches":true,"mismatch":"","replay":true}
active Ghost/Look
expect error no object Ghost/Look
text Canvas/GameCompleteScreen/Panel/ReplayNote
expect ok "That was a replay: nothing is awarded."
active Canvas/GameCompleteScreen/Panel/ReplayNote
expect ok true
active Canvas/GameCompleteScreen/Panel/Message
expect ok false
active Canvas/GameCompleteScreen/Panel/Next
expect ok false
active Canvas/GameCompleteScreen/Panel/Restart
expect ok false
active Canvas/GameCompleteScreen/Panel/WatchBest
expect ok false
active Canvas/GameCompleteScreen/Panel/WatchAgain
expect ok true
pref get UnlockedLevelsCount
expect ok int 2
click Canvas/GameCompleteScreen/Panel/WatchAgain
expect ok
wait 3
active Canvas/ReplayHud/Badge
expect ok true
active Canvas/GameCompleteScreen
expect ok false
click Canvas/ReplayHud/Leave
expect ok
wait-scene LevelSelection 20
expect ok
timescale
expect ok 1
frames 2
active Canvas/WatchBest
expect ok true
click Canvas/WatchBest
expect ok
wait-scene Gameplay 20
expect ok
frames 2
active Canvas/ReplayHud/Badge
expect ok true
click Canvas/ReplayHud/Leave
expect ok
wait-scene LevelSelection 20
expect ok
frames 2
click Canvas/LevelButtons/Level2
expect ok
active Canvas/WatchBest
expect ok false
click Canvas/LevelButtons/Level1
expect ok
active Canvas/WatchBest
expect ok true
click Canvas/Next
expect ok
wait-scene Gameplay 20
expect ok
frames 2
active Canvas/ReplayHud/Badge
expect ok false
active Ghost/Look
expect ok true
click Canvas/ObjectiveScreen/Panel/Close
expect ok
wait 2
click Canvas/HUD/PauseButton
expect ok
frames 2
click Canvas/PauseScreen/Panel/GhostOn
expect ok
active Ghost/Look
expect ok false
pref get Ghost
expect ok int 0
)";
    ExpectPassed(Run(script));

    // The next start of the game: the switch shows off in the main menu's settings, and the
    // mission has no ghost until the pause menu's switch turns it on.
    script = std::string(testing::kAtTheMainMenu) + R"(
click Canvas/MainPanel/SettingsButton
expect ok
frames 2
active Canvas/SettingsDialog/Panel/GhostOff
expect ok true
active Canvas/SettingsDialog/Panel/GhostOn
expect ok false
pref set SelectedLevel int 0
expect ok
call LoadingManager.LoadScene "Gameplay"
expect ok
wait-scene Gameplay 20
expect ok
frames 2
active Ghost/Look
expect error no object Ghost/Look
click Canvas/HUD/PauseButton
expect ok
frames 2
active Canvas/PauseScreen/Panel/GhostOff
expect ok true
click Canvas/PauseScreen/Panel/GhostOff
expect ok
frames 1
active Ghost/Look
expect ok true
pref get Ghost
expect ok int 1
)";
    ExpectPassed(Run(script));
}

TEST_F(WatchBestFlowTest, ADamagedBestRunIsRefusedWithALineAndSetAside) {
    const std::string script = std::string(testing::kAtTheMainMenu) + R"(
pref set Replay.best.0 string not-a-run
expect ok
)" + testing::kEnterLevelSelection +
                               R"(
active Canvas/WatchBest
expect ok true
click Canvas/WatchBest
expect ok
frames 5
scene
expect ok LevelSelection
text Canvas/PickedLevel
expect ok "CANNOT PLAY THAT RUN"
active Canvas/WatchBest
expect ok false
pref has Replay.best.0.damaged
expect ok true
click Canvas/Next
expect ok
wait-scene Gameplay 20
expect ok
frames 2
active Canvas/ReplayHud/Badge
expect ok false
active Canvas/DrivingScreen
expect ok true
)";
    ExpectPassed(Run(script));
}

}  // namespace
}  // namespace lockhaul
