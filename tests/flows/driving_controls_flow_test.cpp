// The control modes and the driving screen through the real game, headless, from a fresh
// installation: the stored mode applied when the gameplay scene starts, the one-time tilt hint,
// the in-game switch, the camera button's click and the truck answering the driver.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lockhaul {
namespace {

// Each test starts the game binary as a child process, feeds it a script file and reads its
// standard output line by line. The expect lines are judged inside the game and come back as its
// exit code and error lines, which RunExpecting turns into test failures. What needs comparing in
// C++, such as the last audio report or two poses, is picked out of the returned lines. The data
// folder outlives a single Run, so a second Run in the same test sees the preferences stored by
// the first.
class DrivingFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes running side by side, and the tests
        // inside one process, out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("lockhaul-driving-flow-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first keeps the installation fresh even if an earlier process with the same id
        // ended without TearDown.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "data");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the game on `script` (the data folder kept between runs of one test) with seed 1;
    // the answer lines, and the exit code in `exitCode`.
    std::vector<std::string> Run(const std::string& script, int& exitCode) {
        const std::filesystem::path file = dir_ / "script.txt";
        // The unnamed stream is destroyed at the end of this statement, so the script is flushed
        // and closed before the game opens it.
        std::ofstream(file) << script;
        // popen passes this to a shell, so the paths are quoted to survive spaces. Dropping stderr
        // leaves only the answers in the pipe.
        const std::string command = std::string("'") + LOCKHAUL_BINARY + "' --headless --script '" +
                                    file.string() + "' --data-dir '" + (dir_ / "data").string() +
                                    "' --seed 1 2>/dev/null";
        std::vector<std::string> lines;
        // Stays -1 when the pipe cannot be opened, so a caller expecting 0 does not take the empty
        // answer for success.
        exitCode = -1;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            return lines;
        }
        char buffer[4096];
        std::string line;
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            // fgets hands over at most 4095 characters at a time, so a longer answer arrives in
            // pieces that are joined here until the newline shows up.
            line += buffer;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
                lines.push_back(line);
                line.clear();
            }
        }
        // pclose waits for the child and returns a wait status, not an exit code. The code is only
        // defined after a normal exit, so anything else is reported as -1.
        const int status = ::pclose(pipe);
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return lines;
    }
    // Runs `script` and expects every `expect` in it to hold; the answers.
    std::vector<std::string> RunExpecting(const std::string& script) {
        int exitCode = -1;
        std::vector<std::string> lines = Run(script, exitCode);
        std::string all;
        for (const std::string& l : lines) {
            all += l + "\n";
        }
        // A non-fatal check, because gtest's fatal ones need a function returning void.
        EXPECT_EQ(exitCode, 0) << all;
        for (const std::string& l : lines) {
            EXPECT_EQ(l.rfind("error expected", 0), std::string::npos) << l;
        }
        return lines;
    }

    // The lines of the block answer that ends the output (a script's last command).
    static std::vector<std::string> LastBlock(const std::vector<std::string>& lines) {
        std::vector<std::string> block;
        // A block is closed by a lone dot. Without one the result is empty, which fails a caller
        // that compares it with expected lines.
        if (lines.empty() || lines.back() != ".") {
            return block;
        }
        // The test comes before the decrement, so the unsigned index cannot wrap: with 5 lines the
        // body sees 3, 2, 1 and 0.
        for (size_t i = lines.size() - 1; i-- > 0;) {
            if (lines[i].rfind("ok", 0) == 0 || lines[i].rfind("error", 0) == 0 ||
                lines[i] == ".") {
                break;
            }
            block.insert(block.begin(), lines[i]);
        }
        return block;
    }

    // To the gameplay scene, started (one frame run in it).
    static constexpr const char* kToGameplay =
        "wait-scene MainMenu 20\nexpect ok\n"
        "call LoadingManager.LoadScene \"Gameplay\"\nexpect ok\n"
        "wait-scene Gameplay 20\nexpect ok\nframes 1\n";
    static constexpr const char* kClick = "oneshot SoundManager/ButtonClick button_click";

    std::filesystem::path dir_;
};

TEST_F(DrivingFlowTest, TiltChosenStartsTheMissionInTiltWithTheHintForThreeSeconds) {
    // The waits bracket the three seconds: the hint is up at 2.9 and gone at 3.1. By then the
    // object no longer exists, while in the second run it exists but is inactive, hence the
    // different answers.
    RunExpecting(std::string("wait-scene MainMenu 20\nexpect ok\n"
                             "pref set CarControls int 3\nexpect ok\n") +
                 kToGameplay + R"(driving
expect ok {"tilt":true,"wheel":false}
active Canvas/DrivingScreen/TiltHelp
expect ok true
pref get isFirstTime
expect ok int 1
wait 2.9
active Canvas/DrivingScreen/TiltHelp
expect ok true
wait 0.2
active Canvas/DrivingScreen/TiltHelp
expect error no object Canvas/DrivingScreen/TiltHelp
active Canvas/DrivingScreen/SteerButtons
expect ok false
active Canvas/DrivingScreen/SteeringWheel
expect ok false
)");
    // The next mission in tilt shows no hint.
    RunExpecting(std::string(kToGameplay) + R"(driving
expect ok {"tilt":true,"wheel":false}
active Canvas/DrivingScreen/TiltHelp
expect ok false
)");
}

TEST_F(DrivingFlowTest, FreshInstallationDrivesWithTouchButtonsAndTheSwitchCycles) {
    // The first audio answer takes away the click that closed the objective, leaving only the
    // three switch presses for the last one. CarControls stays absent, as the switch cycles the
    // mode without storing it.
    const std::vector<std::string> lines = RunExpecting(std::string(kToGameplay) + R"(driving
expect ok {"tilt":false,"wheel":false}
active Canvas/DrivingScreen/SteerButtons
expect ok true
click Canvas/ObjectiveScreen/Panel/Close
expect ok
audio
click Canvas/DrivingScreen/ControlsButton
expect ok
driving
expect ok {"tilt":false,"wheel":true}
frames 1
active Canvas/DrivingScreen/SteeringWheel
expect ok true
active Canvas/DrivingScreen/SteerButtons
expect ok false
click Canvas/DrivingScreen/ControlsButton
expect ok
driving
expect ok {"tilt":true,"wheel":false}
active Canvas/DrivingScreen/TiltHelp
expect ok true
click Canvas/DrivingScreen/ControlsButton
expect ok
driving
expect ok {"tilt":false,"wheel":false}
pref get CarControls
expect ok absent
audio
)");
    // Three presses, three clicks.
    EXPECT_EQ(LastBlock(lines), std::vector<std::string>(3, kClick));
}

TEST_F(DrivingFlowTest, CameraButtonClicksThenChangesTheView) {
    const std::vector<std::string> lines =
        RunExpecting(std::string(kToGameplay) + R"(click Canvas/ObjectiveScreen/Panel/Close
expect ok
get MainCamera:VehicleCamera.view
expect ok 0
audio
click Canvas/DrivingScreen/CameraButton
expect ok
get MainCamera:VehicleCamera.view
expect ok 1
audio
)");
    EXPECT_EQ(LastBlock(lines), std::vector<std::string>{kClick});
}

TEST_F(DrivingFlowTest, TheTruckAnswersTheDriver) {
    const std::vector<std::string> lines =
        RunExpecting(std::string(kToGameplay) + R"(click Canvas/ObjectiveScreen/Panel/Close
expect ok
pose tag:Player
drive 1 0
expect ok
wait 3
pose tag:Player
drive 0 0
expect ok
drive 2 0
expect error usage: drive THROTTLE STEER (each a number from -1 to 1)
)");
    std::vector<std::string> poses;
    for (const std::string& l : lines) {
        if (l.rfind("ok {\"forward\"", 0) == 0) {
            poses.push_back(l);
        }
    }
    ASSERT_EQ(poses.size(), 2u);
    // The first comma after the key ends x and the next ends y, so stof starts at z and stops at
    // the bracket: [1,2,3] gives 3.
    auto z = [](const std::string& pose) {
        const size_t at = pose.find("\"position\":[");
        const size_t second = pose.find(',', pose.find(',', at) + 1);
        return std::stof(pose.substr(second + 1));
    };
    EXPECT_GT(z(poses[1]) - z(poses[0]), 7.0f) << poses[0] << "\n" << poses[1];
}

}  // namespace
}  // namespace lockhaul

namespace lockhaul {
namespace {

TEST_F(DrivingFlowTest, TheArrowFollowsTheCheckpointsAndMapPointsHaveRimMarkers) {
    // The arrow moves on because reaching the first checkpoint switches it off. References are
    // answered as object paths, which is how the rim marker's two links are checked.
    RunExpecting(std::string(kToGameplay) + R"(click Canvas/ObjectiveScreen/Panel/Close
expect ok
frames 2
get CarArrow:CarArrow.target
expect ok "Level01/Checkpoints/Checkpoint1"
move tag:Player at Level01/Checkpoints/Checkpoint1
expect ok
frames 10
active Level01/Checkpoints/Checkpoint1
expect ok false
get CarArrow:CarArrow.target
expect ok "Level01/Checkpoints/Checkpoint2"
get RimMarker:MidPoint.MapPoint
expect ok "Level01/Gates/Gate1/MapIcon"
get RimMarker:MidPoint.Player
expect ok "Truck"
)");
}

}  // namespace
}  // namespace lockhaul
