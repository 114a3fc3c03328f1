// The game in a real window from the splash to a mission, driven by the automation driver, with
// a screenshot of each screen kept in the build folder (window-screenshots/, the CI's artifacts)
// and judged: not blank, the interface there, the 3D view there. Needs a display: the CI runs it
// under Xvfb with Mesa's software OpenGL ES (scripts/window_test.sh sets LOCKHAUL_WINDOW_TESTS=1).
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/scene_renderer.hpp"
#include "window/picture_checks.hpp"

namespace lockhaul {
namespace {

using testing::Picture;
using testing::Region;
using testing::Rgb;

struct GameAnswers {
    std::vector<std::string> answers;
    int exitCode = -1;
    std::string Transcript() const {
        std::string all;
        for (const std::string& line : answers) {
            all += line + "\n";
        }
        return all;
    }
    // The answer to the `index`-th command whose line starts with `command` (commands and answers
    // pair up one to one in these scripts, which have no block answers).
    std::string AnswerTo(const std::vector<std::string>& commands,
                         const std::string& command) const {
        for (size_t i = 0; i < commands.size() && i < answers.size(); ++i) {
            if (commands[i].rfind(command, 0) == 0) {
                return answers[i];
            }
        }
        return {};
    }
};

// Each screen: its file, where its interface must show, whether it has a 3D view.
struct Screen {
    const char* file;
    Region ui;
    bool world;
};

const Screen kScreens[] = {
    {"01_splash.png", {0.2f, 0.3f, 0.8f, 0.7f}, false},
    {"02_intro.png", {0.1f, 0.3f, 0.9f, 0.7f}, false},
    {"03_story.png", {0.05f, 0.55f, 0.95f, 0.95f}, false},
    {"04_profile.png", {0.25f, 0.15f, 0.75f, 0.85f}, false},
    {"05_main_menu.png", {0.15f, 0.2f, 0.55f, 0.95f}, false},
    {"06_graphics.png", {0.25f, 0.15f, 0.75f, 0.85f}, false},
    {"07_interstitial.png", {0.3f, 0.25f, 0.7f, 0.6f}, false},
    {"08_level_selection.png", {0.1f, 0.15f, 0.9f, 0.85f}, false},
    {"09_objective.png", {0.25f, 0.15f, 0.75f, 0.85f}, true},
    {"10_driving.png", {0.4f, 0.0f, 1.0f, 0.15f}, true},
};

std::string FlowScript(const std::filesystem::path& shots) {
    const std::string d = shots.string() + "/";
    return "frames 20\n"
           "screenshot " +
           d +
           "01_splash.png\n"
           "wait-scene MainMenu 20\n"
           "wait 3\n"
           "screenshot " +
           d +
           "02_intro.png\n"
           "click IntroText/Continue\n"
           "frames 30\n"
           "screenshot " +
           d +
           "03_story.png\n"
           "click StoryDialog/Panel/Close\n"
           "frames 10\n"
           "click Canvas/MainPanel/ProfileButton\n"
           "frames 30\n"
           "call ProfileDialog/Panel/NameField:InputField.ActivateInputField\n"
           "frames 2\n"
           "screenshot " +
           d +
           "04_profile.png\n"
           "type ProfileDialog/Panel/NameField Ayla\n"
           "click ProfileDialog/Panel/Save\n"
           "frames 30\n"
           "screenshot " +
           d +
           "05_main_menu.png\n"
           "click Canvas/MainPanel/SettingsButton\n"
           "frames 30\n"
           "click Canvas/SettingsDialog/Panel/GraphicsButton\n"
           "frames 30\n"
           "screenshot " +
           d +
           "06_graphics.png\n"
           "click Canvas/GraphicsSettingDialogue/Panel/High\n"
           "quality\n"
           "click Canvas/GraphicsSettingDialogue/Panel/Close\n"
           "frames 30\n"
           "click Canvas/MainPanel/StartButton\n"
           "wait-scene LevelSelection 20\n"
           "wait 1\n"
           "screenshot " +
           d +
           "07_interstitial.png\n"
           "adnet primary interstitial close\n"
           "frames 10\n"
           "screenshot " +
           d +
           "08_level_selection.png\n"
           "click Canvas/LevelButtons/Level1\n"
           "click Canvas/Next\n"
           "wait-scene Gameplay 40\n"
           "wait 1\n"
           "screenshot " +
           d +
           "09_objective.png\n"
           "click Canvas/ObjectiveScreen/Panel/Close\n"
           "wait 2\n"
           "get Camera.clearColor\n"
           "screenshot " +
           d +
           "10_driving.png\n"
           "quit\n";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class WindowFlowTest : public ::testing::Test {
protected:
    static std::filesystem::path ShotsFolder() {
        return std::filesystem::path(LOCKHAUL_BINARY).parent_path() / "window-screenshots";
    }
    // Emptied once for the whole suite, so each test's shots stay beside the others'.
    static void SetUpTestSuite() {
        std::filesystem::remove_all(ShotsFolder());
        std::filesystem::create_directories(ShotsFolder());
    }
    void SetUp() override {
        const char* enabled = std::getenv("LOCKHAUL_WINDOW_TESTS");
        if (!enabled || std::string(enabled) != "1") {
            GTEST_SKIP() << "set LOCKHAUL_WINDOW_TESTS=1 with a display (scripts/window_test.sh)";
        }
        work_ = std::filesystem::temp_directory_path() /
                ("lockhaul-window-flow-" + std::to_string(::getpid()));
        std::filesystem::remove_all(work_);
        std::filesystem::create_directories(work_ / "data");
        shots_ = ShotsFolder();
    }
    void TearDown() override {
        if (!work_.empty()) {
            std::filesystem::remove_all(work_);
        }
    }

    // `options` go before the others (--headless for a run that prepares the data folder).
    GameAnswers Play(const std::string& script, const std::string& options = "") {
        std::ofstream(work_ / "script.txt") << script;
        // No sound card on a CI machine: SDL's silent device stands in.
        const std::string command =
            std::string("SDL_AUDIODRIVER=dummy '") + LOCKHAUL_BINARY + "' " + options +
            " --seed 7 --script '" + (work_ / "script.txt").string() + "' --data-dir '" +
            (work_ / "data").string() + "' 2>'" +
            (shots_ /
             (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
              "_stderr.txt"))
                .string() +
            "'";
        GameAnswers run;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            ADD_FAILURE() << "cannot start " << command;
            return run;
        }
        std::string line;
        for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
            if (c == '\n') {
                run.answers.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(c);
            }
        }
        const int status = ::pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // One answer per command, each "ok" but the ad network's (it may find nothing waiting).
    static void ExpectEveryAnswerOk(const std::vector<std::string>& commands,
                                    const GameAnswers& run) {
        ASSERT_EQ(run.answers.size(), commands.size()) << run.Transcript();
        for (size_t i = 0; i < commands.size(); ++i) {
            const bool optional = commands[i].rfind("adnet", 0) == 0;
            if (!optional) {
                EXPECT_EQ(run.answers[i].rfind("ok", 0), 0u)
                    << commands[i] << " -> " << run.answers[i];
            }
        }
    }

    std::filesystem::path work_;
    std::filesystem::path shots_;
};

TEST_F(WindowFlowTest, FromTheSplashToAMissionEveryScreenIsDrawn) {
    const std::string script = FlowScript(shots_);
    const std::vector<std::string> commands = Lines(script);
    const GameAnswers run = Play(script);
    ASSERT_EQ(run.exitCode, 0) << run.Transcript();
    ExpectEveryAnswerOk(commands, run);
    EXPECT_EQ(run.AnswerTo(commands, "quality"), "ok 3");
    // Whether the ad policy shows an interstitial on the way to the levels is its business; when
    // it does, the screenshot before its close is the test ad.
    const bool interstitialShown = run.AnswerTo(commands, "adnet") == "ok";

    // The main camera's clear colour, to tell the 3D world from its empty sky.
    Rgb sky{156, 196, 228};
    const std::string clear = run.AnswerTo(commands, "get Camera.clearColor");
    float c[4] = {0, 0, 0, 0};
    if (std::sscanf(clear.c_str(), "ok [%f,%f,%f,%f]", &c[0], &c[1], &c[2], &c[3]) == 4) {
        sky = {static_cast<int>(c[0] * 255 + 0.5f), static_cast<int>(c[1] * 255 + 0.5f),
               static_cast<int>(c[2] * 255 + 0.5f)};
    }
    const Color back = SceneRenderer::kBackground;
    const Rgb background{static_cast<int>(back.r * 255 + 0.5f),
                         static_cast<int>(back.g * 255 + 0.5f),
                         static_cast<int>(back.b * 255 + 0.5f)};

    for (const Screen& screen : kScreens) {
        if (std::string(screen.file) == "07_interstitial.png" && !interstitialShown) {
            continue;
        }
        const auto picture = Picture::Load(shots_ / screen.file);
        ASSERT_TRUE(picture) << screen.file << " was not written";
        EXPECT_EQ(picture->width, 1280) << screen.file;
        EXPECT_EQ(picture->height, 720) << screen.file;
        EXPECT_GT(picture->LumaSpread(), 8.0) << screen.file << " is blank";
        // Labels and button edges: many sharp steps in the interface's region.
        EXPECT_GT(picture->EdgeShare(screen.ui), 0.0015) << screen.file << ": no interface there";
        if (screen.world) {
            // Below the horizon the world covers the view: ground, road, vehicle.
            const Region lower{0.02f, 0.55f, 0.98f, 0.98f};
            EXPECT_GT(picture->ShareUnlike(lower, {sky, background}, 20), 0.5)
                << screen.file << ": no 3D view";
            EXPECT_GT(picture->LumaSpread(lower), 4.0) << screen.file << ": a flat 3D view";
        }
    }
}

// Level 15's gate out of its start, right ahead of the truck.
constexpr const char* kStartGate = "Level15/Gates/Gate1";

// Gameplay on level 15 at each quality level the settings offer, the level entered afresh from
// the main menu each time: its first barrier gate right ahead of the truck at the start (at the
// lowest level shut, then open), then a town street with the traffic coming, and at the lowest
// level the cab view.
std::string GameplayScript(const std::filesystem::path& shots) {
    const std::string d = shots.string() + "/";
    std::string script =
        "adnet mode manual\n"
        "wait-scene MainMenu 20\n"
        "pref set SelectedLevel int 14\n";
    for (int quality = 1; quality <= 3; ++quality) {
        const std::string q = std::to_string(quality);
        script +=
            "call LoadingManager.LoadScene \"MainMenu\"\n"
            "wait-scene MainMenu 20\n"
            "frames 2\n"
            "call Canvas/GraphicsSettingDialogue:MainmenuSettingsHandler."
            "QualitySettingsFunctions " +
            q +
            "\n"
            "call LoadingManager.LoadScene \"Gameplay\"\n"
            "wait-scene Gameplay 40\n"
            "frames 30\n"
            "click Canvas/ObjectiveScreen/Panel/Close\n"
            "frames 60\n"
            "quality\n"
            "screenshot " +
            d + "2" + q + "_gate_q" + q + ".png\n";
        if (quality == 1) {
            // The same gate swung open, as the truck's arrival would open it.
            script += "call " + std::string(kStartGate) + ":Animator.SetTrigger \"Open\"\n" +
                      "call " + kStartGate + "/Right:Animator.SetTrigger \"Open\"\n" +
                      "frames 60\n" + "call " + kStartGate + ":Animator.angle\n" + "screenshot " +
                      d + "21_gate_open_q1.png\n";
        }
        script +=
            // A town street where, with this seed, the first car comes the other way;
            // the crates go along on the bed, so no cargo is lost.
            "move tag:Player 115 0.05 202 270\n"
            "move Level15/Cargo/Crate1 116.44 1.65 201.6 270\n"
            "move Level15/Cargo/Crate2 116.44 1.65 202.4 270\n"
            "move Level15/Cargo/Crate3 117.24 1.65 201.6 270\n"
            "move Level15/Cargo/Crate4 117.24 1.65 202.4 270\n"
            "frames 40\n"
            "screenshot " +
            d + "2" + q + "_town_traffic_q" + q + ".png\n";
        if (quality == 1) {
            script +=
                "click Canvas/DrivingScreen/CameraButton\n"
                "frames 30\n"
                "screenshot " +
                d + "20_cab_view.png\n";
        }
    }
    return script + "quit\n";
}

TEST_F(WindowFlowTest, GameplayShowsTheGateTheTownTrafficAndTheCabAtEachQuality) {
    const std::string script = GameplayScript(shots_);
    const std::vector<std::string> commands = Lines(script);
    const GameAnswers run = Play(script);
    ASSERT_EQ(run.exitCode, 0) << run.Transcript();
    ASSERT_EQ(run.answers.size(), commands.size()) << run.Transcript();
    int quality = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(run.answers[i].rfind("ok", 0), 0u) << commands[i] << " -> " << run.answers[i];
        if (commands[i] == "quality") {
            EXPECT_EQ(run.answers[i], "ok " + std::to_string(++quality));
        }
    }
    const Region sky{0.05f, 0.02f, 0.7f, 0.12f};
    const Region lower{0.02f, 0.55f, 0.98f, 0.98f};
    std::vector<Picture> towns;
    for (const char* file :
         {"21_gate_q1.png", "21_gate_open_q1.png", "21_town_traffic_q1.png", "20_cab_view.png",
          "22_gate_q2.png", "22_town_traffic_q2.png", "23_gate_q3.png", "23_town_traffic_q3.png"}) {
        auto picture = Picture::Load(shots_ / file);
        ASSERT_TRUE(picture) << file << " was not written";
        EXPECT_GT(picture->LumaSpread(lower), 6.0) << file << ": a flat 3D view";
        // The sky is a gradient with clouds, not one clear colour.
        EXPECT_GT(picture->LumaSpread(sky), 2.0) << file << ": a flat sky";
        const Rgb top = picture->Mean(sky);
        EXPECT_GT(top.b, top.r) << file << ": the sky is not blue";
        if (std::string(file).find("town") != std::string::npos) {
            towns.push_back(std::move(*picture));
        }
    }
    ASSERT_EQ(towns.size(), 3u);
    // The open gate: its arms stand up within their posts, and the view shows the change.
    const std::string angle =
        run.AnswerTo(commands, "call " + std::string(kStartGate) + ":Animator.angle");
    ASSERT_EQ(angle.rfind("ok ", 0), 0u) << angle;
    EXPECT_NEAR(std::stod(angle.substr(3)), 80.0, 1.0) << "the gate did not swing open";
    const auto closedGate = Picture::Load(shots_ / "21_gate_q1.png");
    const auto openGate = Picture::Load(shots_ / "21_gate_open_q1.png");
    ASSERT_TRUE(closedGate && openGate);
    // Above the shut arms' height: no red there until the striped arms stand up.
    const Region armsUp{0.38f, 0.25f, 0.62f, 0.39f};
    // The bands' red in shade, as the arms face the chase camera, and in the sun.
    const std::vector<Rgb> armRed{{105, 22, 25}, {150, 30, 32}, {212, 42, 42}};
    const double redShut = 1.0 - closedGate->ShareUnlike(armsUp, armRed, 25);
    const double redOpen = 1.0 - openGate->ShareUnlike(armsUp, armRed, 25);
    EXPECT_LT(redShut, 0.002) << "red above the shut gate";
    EXPECT_GT(redOpen, 0.01) << "no striped arms standing up in the open gate";
    // Quality shows: the levels differ in resolution, draw distance and shadows.
    EXPECT_GT(towns[0].MeanDifference(towns[2], lower), 1.0) << "low and high look the same";
    const auto chase = Picture::Load(shots_ / "21_town_traffic_q1.png");
    const auto cab = Picture::Load(shots_ / "20_cab_view.png");
    ASSERT_TRUE(chase && cab);
    EXPECT_GT(chase->MeanDifference(*cab), 8.0) << "the cab view looks like the chase view";
}

// Level 1 with a best run to race: the ghost driving off ahead of the truck at the start, then
// hidden through the pause menu's switch with the world held still; then the best run watched,
// with the replay's own buttons in place of the driving controls.
std::string ReplayScript(const std::filesystem::path& shots) {
    const std::string d = shots.string() + "/";
    return "adnet mode manual\n"
           "wait-scene MainMenu 20\n"
           "pref set SelectedLevel int 0\n"
           "call LoadingManager.LoadScene \"Gameplay\"\n"
           "wait-scene Gameplay 40\n"
           "frames 30\n"
           "click Canvas/ObjectiveScreen/Panel/Close\n"
           // The truck waits a lane to the left, so the ghost drives off beside it.
           "move tag:Player -24.5 0.05 52 0\n"
           "wait 3\n"
           "active Ghost/Look\n"
           "screenshot " +
           d +
           "30_ghost_beside_truck.png\n"
           "click Canvas/HUD/PauseButton\n"
           "click Canvas/PauseScreen/Panel/GhostOn\n"
           "click Canvas/PauseScreen/Panel/Resume\n"
           "frames 1\n"
           "screenshot " +
           d +
           "31_ghost_off.png\n"
           "call LoadingManager.LoadScene \"LevelSelection\"\n"
           "wait-scene LevelSelection 40\n"
           "frames 10\n"
           "click Canvas/WatchBest\n"
           "wait 2\n"
           "active Canvas/ReplayHud/Badge\n"
           "wait 1\n"
           "screenshot " +
           d +
           "32_replay_hud.png\n"
           "quit\n";
}

TEST_F(WindowFlowTest, TheGhostShowsBesideTheTruckAndAReplayShowsItsOwnButtons) {
    // The best run to race, won by the autopilot on the headless game (in a second of work).
    const GameAnswers prepared = Play(
        "wait-scene MainMenu 20\npref set SelectedLevel int 0\n"
        "call LoadingManager.LoadScene \"Gameplay\"\nwait-scene Gameplay 40\nframes 2\n"
        "click Canvas/ObjectiveScreen/Panel/Close\nautopilot on\nwait 120\n"
        "active Canvas/GameCompleteScreen\nexpect ok true\nquit\n",
        "--headless");
    ASSERT_EQ(prepared.exitCode, 0) << prepared.Transcript();

    const std::string script = ReplayScript(shots_);
    const std::vector<std::string> commands = Lines(script);
    const GameAnswers run = Play(script);
    ASSERT_EQ(run.exitCode, 0) << run.Transcript();
    ExpectEveryAnswerOk(commands, run);
    EXPECT_EQ(run.AnswerTo(commands, "active Ghost/Look"), "ok true");
    EXPECT_EQ(run.AnswerTo(commands, "active Canvas/ReplayHud/Badge"), "ok true");

    const auto ghost = Picture::Load(shots_ / "30_ghost_beside_truck.png");
    const auto noGhost = Picture::Load(shots_ / "31_ghost_off.png");
    const auto replay = Picture::Load(shots_ / "32_replay_hud.png");
    ASSERT_TRUE(ghost && noGhost && replay);
    // The same moment of a world held still, with and without the ghost: where it drives off,
    // right of the truck and ahead, the picture changes and turns bluer.
    const Region beside{0.5f, 0.3f, 0.7f, 0.52f};
    EXPECT_GT(ghost->MeanDifference(*noGhost, beside), 3.0) << "the ghost does not show";
    const Rgb with = ghost->Mean(beside);
    const Rgb without = noGhost->Mean(beside);
    EXPECT_GT(with.b - with.r, without.b - without.r + 5) << "the ghost is not its pale blue";
    const Region lower{0.02f, 0.55f, 0.98f, 0.98f};
    EXPECT_GT(replay->LumaSpread(lower), 4.0) << "32_replay_hud.png: a flat 3D view";
    // The badge and the leave button along the bottom.
    EXPECT_GT(replay->EdgeShare({0.35f, 0.85f, 1.0f, 1.0f}), 0.0015) << "no replay buttons";
}

}  // namespace
}  // namespace lockhaul
