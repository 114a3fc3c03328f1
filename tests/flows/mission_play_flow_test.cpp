// Missions played through the real game, headless, from a fresh installation: the real splash,
// loader, gameplay scene and level templates, driven by the automation driver.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "flows/flow_scripts.hpp"
#include "support/game_run_test.hpp"
#include "support/read_text.hpp"

namespace lockhaul {
namespace {

using testing::GameRun;

using MissionPlayFlowTest = testing::GameRunTest;

// Level `index` picked as level selection does, loaded through the loader, its scene started.
// Ad loads are held so that each test decides what is ready.
std::string EnterLevel(int index) {
    // The index counts from 0, so EnterLevel(2) plays Level03. SelectedLevel has to be written
    // before the scene is loaded, because the level is chosen from it. The objective panel is
    // still open when this script ends.
    return "adnet mode manual\n"
           "wait-scene MainMenu 20\nexpect ok\n"
           "pref set SelectedLevel int " +
           std::to_string(index) +
           "\n"
           "call LoadingManager.LoadScene \"Gameplay\"\nexpect ok\n"
           "wait-scene Gameplay 20\nexpect ok\n"
           "frames 2\n";
}

// Commands that put the level's vehicle in its parking zone, keeping its start heading, and its
// crates on its bed as they stood at the start, so that a walk through the levels parks without
// dropping the cargo that a teleport from under the crates would.
std::string MoveVehicleAndCargoToTheZone(int level) {
    using nlohmann::json;
    // Level counts from 1 here, unlike EnterLevel's index, so level 3 belongs with EnterLevel(2).
    // The two-digit padding matches the assets: Level03, level_03.json and Start03.
    char name[16];
    std::snprintf(name, sizeof name, "Level%02d", level);
    char file[32];
    std::snprintf(file, sizeof file, "prefabs/level_%02d.json", level);
    char start[16];
    std::snprintf(start, sizeof start, "Start%02d", level);
    // Start points are read from the scene and the zone and crates from the level's template, so
    // the commands follow the assets when a level is rearranged.
    const json scene = json::parse(testing::ReadText(LOCKHAUL_ASSETS_DIR "/scenes/Gameplay.json"));
    const json content =
        json::parse(testing::ReadText(std::string(LOCKHAUL_ASSETS_DIR "/") + file));
    json startPoint;
    // The default name lets roots without one pass instead of throwing.
    for (const json& root : scene["objects"]) {
        if (root.value("name", "") == "StartPoints") {
            for (const json& point : root["children"]) {
                if (point["name"] == start) {
                    startPoint = point;
                }
            }
        }
    }
    json zone;
    // Starts as an empty array, so a level without a Cargo child moves only its vehicle.
    json crates = json::array();
    for (const json& child : content["objects"][0]["children"]) {
        if (child["name"] == "ParkingZone") {
            zone = child["position"];
        } else if (child["name"] == "Cargo") {
            crates = child["children"];
        }
    }
    // Missing data becomes an expect that the answers before it in these scripts do not meet, so
    // the run fails instead of quietly moving nothing.
    if (startPoint.is_null() || zone.is_null()) {
        return "# no start point or zone found for " + std::string(name) + "\nexpect found\n";
    }
    const json& from = startPoint["position"];
    // Shifts a position by the way from the start point to the zone. With the start at x 276, a
    // crate at 274.4 and, say, a zone at 100, the crate lands at 98.4, still 1.6 behind the
    // vehicle. The start point itself lands exactly on the zone. A plain shift is enough because
    // the vehicle keeps its heading.
    const auto at = [&](const json& position) {
        std::string words;
        for (int axis = 0; axis < 3; ++axis) {
            const double offset = position[axis].get<double>() - from[axis].get<double>();
            words += " " + std::to_string(zone[axis].get<double>() + offset);
        }
        return words;
    };
    const double yaw = startPoint["rotation"][1].get<double>();
    std::string commands =
        "move tag:Player" + at(from) + " " + std::to_string(yaw) + "\nexpect ok\n";
    // No frames or waits stand between these moves, so vehicle and load are all in place before
    // the script lets time run on. A crate without a rotation is placed with a yaw of 0.
    for (const json& crate : crates) {
        commands +=
            "move " + std::string(name) + "/Cargo/" + crate["name"].get<std::string>() +
            at(crate["position"]) + " " +
            std::to_string(crate.value("rotation", json::array({0, 0, 0}))[1].get<double>()) +
            "\nexpect ok\n";
    }
    return commands;
}

// The countdown stands still until this panel is closed, so scripts that need the mission running
// begin with this click.
constexpr const char* kCloseObjective = R"(
click Canvas/ObjectiveScreen/Panel/Close
expect ok
)";

TEST_F(MissionPlayFlowTest, SetUpShowsTheObjectiveWithTheCountdownStopped) {
    // The timer must still read 00:00 after three seconds behind the panel, then jump to 03:00
    // when it closes. Eight frames later it shows 02:59, since the display drops to the lower
    // whole second at once.
    std::string script = EnterLevel(0);
    script += R"(
audio
)";
    script += R"(
active Canvas/ObjectiveScreen
expect ok true
text Canvas/ObjectiveScreen/Panel/ObjectiveText
expect ok "Take the prisoners from the Depot to the Central Jail."
active Level01/ParkingZone
expect ok true
active Level01/Checkpoints/Checkpoint1
expect ok true
active Level01/Checkpoints/Checkpoint2
expect ok false
active Truck
expect ok true
get Truck/Body:MeshRenderer.material
expect ok {"color":[0.184313729,0.36470589,0.541176498,1],"lit":true,"texture":null,"textureScale":[1,1]}
active Landmarks/Depot
expect ok true
active Landmarks/CentralJail
expect ok true
active Landmarks/Courthouse
expect ok false
wait 3
text Canvas/HUD/TimerText
expect ok "00:00"
get Timer.isRunning
expect ok false
instance GameManager
expect ok "GameManager"
instance Timer
expect ok "Timer"
instance GameplaySceneHandler
expect ok "Canvas"
active LoadingManager/LoadingScreen
expect ok false
)";
    script += kCloseObjective;
    script += R"(
active Canvas/ObjectiveScreen
expect ok false
timescale
expect ok 1
text Canvas/HUD/TimerText
expect ok "03:00"
frames 8
text Canvas/HUD/TimerText
expect ok "02:59"
get Timer.CurrentTime
expect ok 10793
audio
)";
    const GameRun result = Run(script);
    ExpectPassed(result);
    // Each dot closes one audio report, so the music has to be in the first, from the start of the
    // scene, and the click in the second, from closing the objective.
    EXPECT_TRUE(result.HasInOrder({"play SoundManager/Music gameplay_music", ".",
                                   "oneshot SoundManager/ButtonClick button_click", "."}))
        << result.Transcript();
}

TEST_F(MissionPlayFlowTest, TheRatePromptWaitsForTheObjectiveToClose) {
    // The fourth gameplay start offers the rate prompt; one modal at a time, so it comes once
    // the objective is closed, and the countdown runs on after its answer.
    std::string script = "pref set GameplayRateUsCount int 3\n";
    // The count is already back at 0 while the objective is open, so the decision to ask is made
    // at the start and only the showing waits.
    script += EnterLevel(0);
    script += R"(
active RatePrompt
expect error no object RatePrompt
pref get GameplayRateUsCount
expect ok int 0
)";
    script += kCloseObjective;
    script += R"(
frames 2
active RatePrompt
expect ok true
timescale
expect ok 0.00100000005
click RatePrompt/Panel/No
expect ok
timescale
expect ok 1
get Timer.isRunning
expect ok true
)";
    ExpectPassed(Run(script));
}

TEST_F(MissionPlayFlowTest, ParkingFiveSecondsWinsStoresProgressAndAsksForTheAd) {
    std::string script = EnterLevel(0);
    script += kCloseObjective;
    // The interstitial is loaded by hand because loads are held, and the first ads command takes
    // away that earlier traffic. The result must come between 4.5 and about 7.1 seconds after
    // parking: the fill takes five, and the screen follows a little later. Other tests cover the
    // whole stretch with a single wait of 7.2.
    script += R"(
adnet primary interstitial load
expect ok
ads
move tag:Player at Level01/ParkingZone
expect ok
frames 2
active Canvas/HUD/ParkingImage
expect ok true
wait 4.5
get Canvas/HUD/ParkingImage:Image.fillAmount
active Canvas/GameCompleteScreen
expect ok false
wait 2.6
active Canvas/HUD/ParkingImage
expect ok false
active Canvas/GameCompleteScreen
expect ok true
pref get UnlockedLevelsCount
expect ok int 2
get Timer.isRunning
expect ok false
ads
)";
    const GameRun result = Run(script);
    ExpectPassed(result);
    // Exactly one show, so winning must not ask twice.
    EXPECT_EQ(result.Count("primary show interstitial"), 1) << result.Transcript();
    EXPECT_TRUE(result.HasInOrder({"ok true", "primary show interstitial", "."}))
        << result.Transcript();
    // 4.5 s into the 5 s fill, the indicator is about nine tenths full.
    EXPECT_NE(result.Transcript().find("\nok 0.9"), std::string::npos) << result.Transcript();
}

TEST_F(MissionPlayFlowTest, TheCountdownRunningOutIsTimeUp) {
    std::string script = EnterLevel(0);
    script += kCloseObjective;
    // The two waits bracket the three minutes: at 179 seconds one is left, at 180.2 the time is
    // up. Running out of time has its own screen, so the fail screen must stay hidden and no level
    // is unlocked.
    script += R"(
adnet primary interstitial load
expect ok
ads
wait 179
text Canvas/HUD/TimerText
expect ok "00:01"
active Canvas/TimeUpScreen
expect ok false
log
wait 1.2
active Canvas/TimeUpScreen
expect ok true
text Canvas/HUD/TimerText
expect ok "00:00"
get Timer.isRunning
expect ok false
active Canvas/GameFailScreen
expect ok false
pref get UnlockedLevelsCount
expect ok absent
log
ads
)";
    const GameRun result = Run(script);
    ExpectPassed(result);
    // A single log line shows that the expiry is handled once and not again on the frames that
    // follow.
    EXPECT_EQ(result.Count("info Time's Up . . . . .. . . . .  ."), 1) << result.Transcript();
    // The video network is not ready, so the fail ad falls back to the loaded primary one.
    EXPECT_EQ(result.Count("primary show interstitial"), 1) << result.Transcript();
}

TEST_F(MissionPlayFlowTest, CargoOnTheGroundBeyondTheAllowanceFailsTheMission) {
    // Level 3 carries 4 crates and absorbs 2 losses.
    std::string script = EnterLevel(2);
    // The counter starts at the allowance of 2, not at the 4 crates carried. Two losses bring it
    // to 0 without failing; the third one fails the mission.
    script += R"(
get Level03/Cargo:LevelFailOnEmptyTrailer.TotalActiveObjects
expect ok 2
)";
    script += kCloseObjective;
    // The video is made ready first, because the fail ad prefers it and takes the interstitial
    // only as a fallback. Each move is followed by three seconds in which the crates can reach the
    // ground and be counted.
    script += R"(
adnet video ready video true
expect ok
wait 3
log
move Level03/Cargo/Crate1 302 1 395
expect ok
move Level03/Cargo/Crate2 302 1 398
expect ok
wait 3
active Crate1
expect ok false
active Canvas/GameFailScreen
expect ok false
log
move Level03/Cargo/Crate3 302 1 401
expect ok
wait 3
active Canvas/GameFailScreen
expect ok true
get Timer.isRunning
expect ok false
active Level03/Cargo/Crate4
expect ok true
log
ads
)";
    const GameRun result = Run(script);
    ExpectPassed(result);
    // The order tells the story: the allowance falls to 1, then to 0, the fail screen opens, and
    // the video is shown.
    EXPECT_TRUE(
        result.HasInOrder({"info TotalActiveObjectIsReduced1", "info TotalActiveObjectIsReduced0",
                           "ok true", "video show video"}))
        << result.Transcript();
    EXPECT_EQ(result.Count("info TotalActiveObjectIsReduced1"), 1) << "crates rest on the bed";
}

TEST_F(MissionPlayFlowTest, PauseHoldsTheMovingTruckStillAndResumeContinues) {
    std::string script = EnterLevel(0);
    script += kCloseObjective;
    // Full throttle for 90 frames gives the truck speed before the pause; a standing truck would
    // keep its pose whether or not the pause worked. The timer must read 10716 on both sides of
    // the 70 paused frames and move on only after Resume.
    script += R"(
drive 1 0
expect ok
frames 90
adnet video ready video true
expect ok
ads
click Canvas/HUD/PauseButton
expect ok
active Canvas/PauseScreen
expect ok true
timescale
expect ok 0
get Timer.CurrentTime
expect ok 10716
pose tag:Player
frames 70
pose tag:Player
get Timer.CurrentTime
expect ok 10716
ads
click Canvas/PauseScreen/Panel/Resume
expect ok
active Canvas/PauseScreen
expect ok false
timescale
expect ok 1
frames 30
pose tag:Player
get Timer.CurrentTime
expect ok 10688
)";
    const GameRun result = Run(script);
    ExpectPassed(result);
    std::vector<std::string> poses;
    // The three poses are taken at the pause, 70 frames later and 30 frames after resuming.
    for (const std::string& answer : result.answers) {
        if (answer.find("\"position\"") != std::string::npos) {
            poses.push_back(answer);
        }
    }
    ASSERT_EQ(poses.size(), 3u) << result.Transcript();
    // The whole answer text is compared, so a change in any printed digit counts as movement.
    EXPECT_EQ(poses[0], poses[1]) << "70 paused frames moved the truck";
    EXPECT_NE(poses[1], poses[2]) << "after resuming, the truck drives on";
    // The pause asks for the completion ad: no primary interstitial is loaded, the video one is.
    EXPECT_EQ(result.Count("video show video"), 1) << result.Transcript();
}

TEST_F(MissionPlayFlowTest, NextLoadsTheFollowingLevel) {
    std::string script = EnterLevel(0);
    script += kCloseObjective;
    // Next stores the new pick at the click, while the scene itself needs the following two
    // seconds to load. The unlocked count stays at 2, since entering a level opens nothing
    // further.
    script += R"(
move tag:Player at Level01/ParkingZone
expect ok
wait 7.2
active Canvas/GameCompleteScreen
expect ok true
click Canvas/GameCompleteScreen/Panel/Next
expect ok
pref get SelectedLevel
expect ok int 1
wait 2
scene
expect ok Gameplay
active Level02
expect ok true
text Canvas/ObjectiveScreen/Panel/ObjectiveText
expect ok "Take the prisoners from the Central Jail to the Courthouse."
active Canvas/GameCompleteScreen
expect ok false
pref get UnlockedLevelsCount
expect ok int 2
)";
    ExpectPassed(Run(script));
}

TEST_F(MissionPlayFlowTest, NextAfterTheLastLevelPicksOneOfTheFirstTen) {
    // Index 14 is Level15, the last one.
    std::string script = EnterLevel(14);
    // The handler is called directly because the level has not been won and its button is not on
    // screen. The stored pick varies, so it is read without an expect and judged below.
    script += R"(
text Canvas/ObjectiveScreen/Panel/ObjectiveText
expect ok "Take the prisoners from the East Army Jail to the New Valley Prison. Keep the cargo on board: you may not lose a single crate."
call GameplaySceneHandler.NextButtonPressed
expect ok
pref get SelectedLevel
wait 2
active Level15
)";
    const GameRun result = Run(script);
    ExpectPassed(result);
    // The script reads one integer preference, so exactly one answer of this form is there to
    // match, and it must be one of 0 to 9.
    bool inRange = false;
    for (int i = 0; i < 10; ++i) {
        inRange |= result.Count("ok int " + std::to_string(i)) == 1;
    }
    EXPECT_TRUE(inRange) << result.Transcript();
    // The old level being gone shows that the new pick was really loaded and not just stored.
    EXPECT_NE(result.Transcript().find("error no object Level15"), std::string::npos)
        << result.Transcript();
}

TEST_F(MissionPlayFlowTest, RestartReplaysTheSameLevelAndHomeReturnsToTheMenu) {
    std::string script = EnterLevel(3);
    script += kCloseObjective;
    // The 60 frames let the countdown leave its start, so 00:00 after Restart means a new scene
    // rather than an untouched one. The objective is closed again before the second pause. Neither
    // Restart nor Home changes the pick of 3.
    script += R"(
frames 60
click Canvas/HUD/PauseButton
expect ok
click Canvas/PauseScreen/Panel/Restart
expect ok
wait 2
active Level04
expect ok true
active Canvas/ObjectiveScreen
expect ok true
text Canvas/HUD/TimerText
expect ok "00:00"
pref get SelectedLevel
expect ok int 3
click Canvas/ObjectiveScreen/Panel/Close
expect ok
click Canvas/HUD/PauseButton
expect ok
click Canvas/PauseScreen/Panel/Home
expect ok
wait-scene MainMenu 20
expect ok
pref get SelectedLevel
expect ok int 3
)";
    ExpectPassed(Run(script));
}

TEST_F(MissionPlayFlowTest, NothingIsDecidedWhileTheVehicleStandsAtTheStart) {
    std::string script = EnterLevel(4);  // a cargo level: the crates must stay on the bed
    script += kCloseObjective;
    // Ten seconds is longer than parking takes to win, so a start point lying inside the zone
    // would show up as a completed mission.
    script += R"(
wait 10
active Canvas/GameCompleteScreen
expect ok false
active Canvas/GameFailScreen
expect ok false
active Canvas/HUD/ParkingImage
expect ok false
call Level05/Gates/Gate1:Animator.stateName
expect ok "Closed"
active Level05/Checkpoints/Checkpoint1
expect ok true
get Level05/Cargo:LevelFailOnEmptyTrailer.TotalActiveObjects
expect ok 2
log
)";
    const GameRun result = Run(script);
    ExpectPassed(result);
    // No crate may be logged as lost, not even one that is settling on the bed.
    EXPECT_EQ(result.Transcript().find("TotalActiveObjectIsReduced"), std::string::npos)
        << result.Transcript();
}

TEST_F(MissionPlayFlowTest, TheTruckDrivesOffWithItsCargoOnTheBed) {
    std::string script = EnterLevel(2);
    script += kCloseObjective;
    // One second lets the crates settle before the truck pulls away, and the last five let it slow
    // down before the poses are read.
    script += R"(
wait 1
drive 0.5 0
expect ok
wait 3
drive 0 0
expect ok
wait 5
pose tag:Player
pose Level03/Cargo/Crate1
log
)";
    const GameRun result = Run(script);
    ExpectPassed(result);
    EXPECT_EQ(result.Transcript().find("TotalActiveObjectIsReduced"), std::string::npos)
        << result.Transcript();
    // Level 3 starts in the Courthouse bay (276, 410) heading east: both truck and crate moved on.
    double truckX = 0;
    double crateX = 0;
    int found = 0;
    for (const std::string& line : result.answers) {
        // The poses come in the order they were asked for, truck first and crate second, which is
        // how found tells them apart below. The key with its bracket is 12 characters long, so
        // reading at + 12 starts on the first number.
        const size_t at = line.find("\"position\":[");
        if (at == std::string::npos) {
            continue;
        }
        double x = 0, y = 0, z = 0;
        if (std::sscanf(line.c_str() + at + 12, "%lf,%lf,%lf", &x, &y, &z) == 3) {
            (found == 0 ? truckX : crateX) = x;
            if (found == 1) {
                EXPECT_GT(y, 1.2) << "the crate is still on the bed";
            }
            ++found;
        }
    }
    ASSERT_EQ(found, 2) << result.Transcript();
    // Each start position plus 5 gives limits of 281 for the truck and 279.4 for the crate, so the
    // crate cannot pass by staying behind.
    EXPECT_GT(truckX, 276 + 5) << result.Transcript();
    EXPECT_GT(crateX, 274.4 + 5) << result.Transcript();
}

TEST_F(MissionPlayFlowTest, TheWholeRoadOfAMissionFromTheMenuAndBack) {
    // The unlocked count is never read here; the effect is seen on the screen instead. Level2 is
    // locked on the first visit and open on the second, while Level3 stays locked. The two audio
    // commands give one report in each scene.
    std::string script = "adnet mode manual\n";
    script += testing::kEnterLevelSelection;
    script += R"(
text Canvas/LevelButtons/Level2/LockText
expect ok "LOCKED"
click Canvas/LevelButtons/Level1
expect ok
click Canvas/Next
expect ok
wait-scene Gameplay 20
expect ok
frames 2
active Level01
expect ok true
audio
click Canvas/ObjectiveScreen/Panel/Close
expect ok
move tag:Player at Level01/ParkingZone
expect ok
wait 7.2
active Canvas/GameCompleteScreen
expect ok true
click Canvas/GameCompleteScreen/Panel/Home
expect ok
wait-scene MainMenu 20
expect ok
frames 2
audio
call MainMenuButtonsHandler.StartButtonPressed
expect ok
wait-scene LevelSelection 20
expect ok
frames 2
text Canvas/LevelButtons/Level2/LockText
expect ok "UNLOCK"
text Canvas/LevelButtons/Level3/LockText
expect ok "LOCKED"
)";
    const GameRun result = Run(script);
    ExpectPassed(result);
    EXPECT_TRUE(result.HasInOrder(
        {"play SoundManager/Music gameplay_music", "play SoundManager/Music main_menu_music"}))
        << result.Transcript();
}

// Level 1: one turn and the bay's entrance, so two checkpoints; one gate.
TEST_F(MissionPlayFlowTest, TheVehicleBodyLeadsTheCheckpointChainAndOpensTheGates) {
    std::string script = EnterLevel(0);
    script += kCloseObjective;
    // Each 60 frames leave time for the gate's animation to finish before its state is read. The
    // vehicle is then moved far away to see the gate close again. Reaching the last checkpoint
    // must not complete the mission, which takes parking.
    script += R"(
call Level01/Gates/Gate1:Animator.stateName
expect ok "Closed"
move tag:Player at Level01/Gates/Gate1
expect ok
frames 60
call Level01/Gates/Gate1:Animator.stateName
expect ok "Open"
move tag:Player 0 0 -50
expect ok
frames 60
call Level01/Gates/Gate1:Animator.stateName
expect ok "Closed"
move tag:Player at Level01/Checkpoints/Checkpoint1
expect ok
frames 3
active Level01/Checkpoints/Checkpoint1
expect ok false
active Level01/Checkpoints/Checkpoint2
expect ok true
move tag:Player at Level01/Checkpoints/Checkpoint2
expect ok
frames 3
active Level01/Checkpoints/Checkpoint2
expect ok false
frames 60
active Canvas/GameCompleteScreen
expect ok false
)";
    ExpectPassed(Run(script));
}

// Level 3 carries four crates with two allowed lost. Its result is the first one reached: the
// crates falling after the win change nothing, nor does parking once they are lost.
TEST_F(MissionPlayFlowTest, ALevelIsNeverBothWonAndLost) {
    // The crates travel with the vehicle, since leaving them behind would lose the level before it
    // could be won. Three are dropped only after the win, one more than allowed. Winning level 3
    // on a new store gives an unlocked count of 2, so the count goes up by one and does not follow
    // the level's number.
    std::string won = EnterLevel(2) + kCloseObjective + MoveVehicleAndCargoToTheZone(3);
    won += R"(
wait 7.2
active Canvas/GameCompleteScreen
expect ok true
move Level03/Cargo/Crate1 -20 0.5 56
expect ok
move Level03/Cargo/Crate2 -18 0.5 56
expect ok
move Level03/Cargo/Crate3 -16 0.5 56
expect ok
wait 3
get Level03/Cargo:LevelFailOnEmptyTrailer.TotalActiveObjects
expect ok 0
active Canvas/GameFailScreen
expect ok false
active Canvas/GameCompleteScreen
expect ok true
pref get UnlockedLevelsCount
expect ok int 2
)";
    ExpectPassed(Run(won));

    // The first run left 2 in the same store, so the count is set back to 1 to show that losing
    // does not raise it.
    std::string lost = "pref set UnlockedLevelsCount int 1\n" + EnterLevel(2) + kCloseObjective;
    // Here the vehicle moves alone and its crates drop where it stood. The allowance is used up
    // before the five seconds of parking are over, so the loss comes first.
    lost += R"(
move tag:Player at Level03/ParkingZone
expect ok
wait 7.2
active Canvas/GameFailScreen
expect ok true
active Canvas/GameCompleteScreen
expect ok false
pref get UnlockedLevelsCount
expect ok int 1
)";
    ExpectPassed(Run(lost));
}

TEST_F(MissionPlayFlowTest, TheCargoLineShowsOnlyOnLevelsThatCarryCargo) {
    // Both runs leave the objective open, as the panel's state is settled at the start of the
    // scene.
    ExpectPassed(Run(EnterLevel(0) + "active Canvas/HUD/CargoPanel\nexpect ok false\n"));
    ExpectPassed(Run(EnterLevel(2) + "active Canvas/HUD/CargoPanel\nexpect ok true\n"));
}

TEST_F(MissionPlayFlowTest, EveryLevelIsWonInItsParkingZoneAndNextWalksThroughAllFifteen) {
    // The vehicle each level names is the one shown (and so the one moved by its tag).
    const char* const vehicles[15] = {"Truck",     "PrisonBus", "Truck",     "ArmouredVan",
                                      "RedHauler", "ArmyTruck", "ArmyTruck", "PatrolVan",
                                      "Truck",     "ArmyTruck", "ArmyTruck", "RedHauler",
                                      "Truck",     "ArmyTruck", "Truck"};
    // All fifteen levels run in one process and one script, so anything a level leaves behind
    // would show in the next.
    std::string script = EnterLevel(0);
    for (int level = 1; level <= 15; ++level) {
        char name[16];
        std::snprintf(name, sizeof name, "Level%02d", level);
        script += "active " + std::string(name) + "\nexpect ok true\n";
        script += "active " + std::string(vehicles[level - 1]) + "\nexpect ok true\n";
        script += kCloseObjective;
        if (level % 4 == 0) {
            // Every fourth start brings the rate prompt once the objective is closed.
            script += "frames 2\nclick RatePrompt/Panel/No\nexpect ok\n";
        }
        // On cargo levels a bare teleport would lose the crates and the mission with them, so the
        // load is moved too.
        script += MoveVehicleAndCargoToTheZone(level);
        script += "wait 7.2\nactive Canvas/GameCompleteScreen\nexpect ok true\n";
        script += "active Canvas/GameFailScreen\nexpect ok false\n";
        // Each win opens one more level, from 2 after the first to 15 after the fourteenth, and
        // the last win stays at 15.
        script += "pref get UnlockedLevelsCount\nexpect ok int " +
                  std::to_string(level + 1 > 15 ? 15 : level + 1) + "\n";
        // Next is not pressed after the last level, where it would pick one of the first ten.
        if (level < 15) {
            script += "click Canvas/GameCompleteScreen/Panel/Next\nexpect ok\nwait 2\n";
        }
    }
    ExpectPassed(Run(script));
}

}  // namespace
}  // namespace lockhaul
