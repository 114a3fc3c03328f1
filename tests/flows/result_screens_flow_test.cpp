// The result screens' figures in the real game, headless: level 3 (2:45 to drive, four crates of
// which two may fall) won, lost with its cargo and run out of time, through the automation driver.

#include <string>

#include <gtest/gtest.h>

#include "flows/flow_scripts.hpp"
#include "support/game_run_test.hpp"

namespace lockhaul {
namespace {

using ResultScreensFlowTest = testing::GameRunTest;

std::string ToLevel3() {
    return std::string(testing::kAtTheMainMenu) + R"(
adnet mode manual
pref set SelectedLevel int 2
call LoadingManager.LoadScene "Gameplay"
wait-scene Gameplay 20
expect ok
frames 2
click Canvas/ObjectiveScreen/Panel/Close
expect ok
)";
}

// Level 3 won with `sixtiethsLeft` on the countdown: the zone's own report, as a full fill
// makes it two seconds later.
std::string WinWithTimeLeft(int sixtiethsLeft) {
    return ToLevel3() + "call Timer.StartTimer " + std::to_string(sixtiethsLeft) + R"(
expect ok
frames 2
call Level03/ParkingZone:ParkingHandler.LevelCompleted
expect ok
frames 2
active Canvas/GameCompleteScreen
expect ok true
)";
}

TEST_F(ResultScreensFlowTest, AWinShowsTheTimeTheCargoAndItsStarsMarkedWhenANewBest) {
    // 2:14.5 left, as half a minute of driving leaves it.
    std::string script = WinWithTimeLeft(8070) + R"(
text Canvas/GameCompleteScreen/Panel/TimeTaken
expect ok "00:30"
text Canvas/GameCompleteScreen/Panel/TimeLeft
expect ok "02:14"
text Canvas/GameCompleteScreen/Panel/Cargo
expect ok "4 OF 4"
text Canvas/GameCompleteScreen/Panel/Losses
expect ok "0 OF 2 ALLOWED"
text Canvas/GameCompleteScreen/Panel/Stars
expect ok "★★★"
active Canvas/GameCompleteScreen/Panel/NewBest
expect ok true
pref get LevelStars2
expect ok int 3
)";
    ExpectPassed(Run(script));

    // The same level again with less than half the time left: two stars, below the best.
    script = WinWithTimeLeft(4800) + R"(
text Canvas/GameCompleteScreen/Panel/TimeTaken
expect ok "01:25"
text Canvas/GameCompleteScreen/Panel/Stars
expect ok "★★☆"
active Canvas/GameCompleteScreen/Panel/NewBest
expect ok false
pref get LevelStars2
expect ok int 3
)";
    ExpectPassed(Run(script));
}

TEST_F(ResultScreensFlowTest, LostCargoShowsWhatWasKeptAndOneLossMoreThanAllowed) {
    // Driven out from under its crates, the truck leaves all four on the road.
    const std::string script = ToLevel3() + R"(
wait 1
move tag:Player 276 1 380 0
expect ok
wait 4
active Canvas/GameFailScreen
expect ok true
text Canvas/GameFailScreen/Panel/Cargo
expect ok "1 OF 4"
text Canvas/GameFailScreen/Panel/Losses
expect ok "3 OF 2 ALLOWED"
text Canvas/GameFailScreen/Panel/Stars
expect ok "☆☆☆"
active Canvas/GameFailScreen/Panel/NewBest
expect ok false
text Canvas/HUD/CargoPanel/CargoText
expect ok "CARGO 0/4  ·  NONE MAY FALL"
pref has LevelStars2
expect ok false
)";
    ExpectPassed(Run(script));
}

TEST_F(ResultScreensFlowTest, TimeUpShowsTheWholeLimitTakenInItsOwnColour) {
    const std::string script = ToLevel3() + R"(
call Timer.StartTimer 30
expect ok
wait 1
active Canvas/TimeUpScreen
expect ok true
text Canvas/TimeUpScreen/Panel/TimeTaken
expect ok "02:45"
text Canvas/TimeUpScreen/Panel/TimeLeft
expect ok "00:00"
text Canvas/TimeUpScreen/Panel/Cargo
expect ok "4 OF 4"
text Canvas/TimeUpScreen/Panel/Losses
expect ok "0 OF 2 ALLOWED"
get Canvas/GameCompleteScreen/Panel/Title:Text.color
expect ok [0.360784322,0.721568644,0.360784322,1]
get Canvas/GameFailScreen/Panel/Title:Text.color
expect ok [0.850980401,0.325490206,0.309803933,1]
get Canvas/TimeUpScreen/Panel/Title:Text.color
expect ok [0.941176474,0.678431392,0.305882365,1]
)";
    ExpectPassed(Run(script));
}

}  // namespace
}  // namespace lockhaul
