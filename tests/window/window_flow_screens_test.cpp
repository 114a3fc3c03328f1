// Every screen of the game in a real window at two phone shapes, 16:9 and 20:9, driven by the
// automation driver. A screenshot of each is kept in the build folder, window-screens/<shape>/
// (apart from the flow test's window-screenshots/, which that test clears), for a person to look
// at, and judged: drawn at the window's size, not blank, and the menu standing over the 3D yard.
// The layout rules themselves (nothing off the screen, nothing overlapping) are checked headless
// for more shapes and for every result screen in tests/menus/screen_layout_test.cpp; here one
// result screen stands for the others, each more costing a reload of the county under a software
// GPU. Needs a display: the CI runs it under Xvfb (scripts/window_test.sh sets
// LOCKHAUL_WINDOW_TESTS=1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/scene_renderer.hpp"
#include "support/game_process.hpp"
#include "window/picture_checks.hpp"

namespace lockhaul {
namespace {

using testing::Picture;
using testing::Region;
using testing::Rgb;

struct Shape {
    const char* name;
    int width;
    int height;
};

// Both fit the CI's 1280x720 virtual display; small, as a software GPU draws every pixel.
const Shape kShapes[] = {{"16x9", 960, 540}, {"20x9", 960, 432}};

// The screens in the order the script reaches them; "SHOT name" lines take their screenshot.
constexpr const char* kScript = R"(adnet mode manual
frames 10
SHOT 01_splash
wait-scene MainMenu 20
wait 1
SHOT 02_intro
click IntroText/Continue
wait 2
SHOT 03_story
click StoryDialog/Panel/Close
frames 30
SHOT 04_main_menu
click Canvas/MainPanel/ProfileButton
frames 30
SHOT 05_profile
click ProfileDialog/Panel/Close
click Canvas/MainPanel/SettingsButton
frames 30
SHOT 06_settings
click Canvas/SettingsDialog/Panel/SoundButton
frames 30
SHOT 07_music_and_sound
click Canvas/SoundSettingsDialogue/Panel/Close
click Canvas/SettingsDialog/Panel/ControlsButton
frames 30
SHOT 08_controls
click Canvas/CarControlsDialogue/Panel/Close
click Canvas/SettingsDialog/Panel/GraphicsButton
frames 30
SHOT 09_graphics
click Canvas/GraphicsSettingDialogue/Panel/Close
click Canvas/SettingsDialog/Panel/Close
click ShopPanel/Panel/Truck1/Buy
frames 10
SHOT 10_missing_coins
click ShopPanel/MissingCoins/Close
key back
frames 30
SHOT 11_exit
click Canvas/ExitDialog/Panel/No
click Canvas/MainPanel/StartButton
wait-scene LevelSelection 20
frames 10
click Canvas/LevelButtons/Level1
frames 2
SHOT 12_level_selection
click Canvas/Next
wait-scene Gameplay 40
frames 20
SHOT 13_objective
click Canvas/ObjectiveScreen/Panel/Close
frames 30
SHOT 14_driving
call GameplaySceneHandler.PauseButtonPressed
frames 10
SHOT 15_pause
call GameplaySceneHandler.ResumeButtonPressed
call GameplaySceneHandler.GameCompleted
frames 10
SHOT 16_level_complete
quit
)";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

class WindowFlowScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* enabled = std::getenv("LOCKHAUL_WINDOW_TESTS");
        if (!enabled || std::string(enabled) != "1") {
            GTEST_SKIP() << "set LOCKHAUL_WINDOW_TESTS=1 with a display (scripts/window_test.sh)";
        }
    }

    // Runs the script in a window of `shape` on a fresh installation, the screenshots going to
    // `shots`; `commands` are the lines run, `files` the screenshots' names.
    testing::GameRun Play(const Shape& shape, const std::filesystem::path& shots,
                          std::vector<std::string>& commands, std::vector<std::string>& files) {
        for (const std::string& line : Lines(kScript)) {
            if (line.rfind("SHOT ", 0) == 0) {
                files.push_back(line.substr(5) + ".png");
                commands.push_back("screenshot " + (shots / files.back()).string());
            } else {
                commands.push_back(line);
            }
        }
        testing::GameProcessOptions options;
        options.headless = false;
        options.seed = 7;
        // No sound card on a CI machine: SDL's silent device stands in.
        options.environment = {{"SDL_AUDIODRIVER", "dummy"}};
        options.stderrFile = shots / "stderr.txt";
        options.arguments = {"--window-size",
                             std::to_string(shape.width) + "x" + std::to_string(shape.height)};
        testing::GameProcess game;
        return game.Run(commands, options);
    }
};

TEST_F(WindowFlowScreensTest, EveryScreenIsDrawnAtAPhonesTwoShapes) {
    const std::filesystem::path all =
        std::filesystem::path(LOCKHAUL_BINARY).parent_path() / "window-screens";
    const Color back = SceneRenderer::kBackground;
    const Rgb background{static_cast<int>(back.r * 255 + 0.5f),
                         static_cast<int>(back.g * 255 + 0.5f),
                         static_cast<int>(back.b * 255 + 0.5f)};
    const Rgb navy{20, 34, 46};  // the plain backdrop the menu used to have
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::filesystem::path shots = all / shape.name;
        std::filesystem::remove_all(shots);
        std::filesystem::create_directories(shots);
        std::vector<std::string> commands;
        std::vector<std::string> files;
        const testing::GameRun run = Play(shape, shots, commands, files);
        ASSERT_EQ(run.exitCode, 0) << run.Transcript();
        ASSERT_EQ(run.answers.size(), commands.size()) << run.Transcript();
        for (size_t i = 0; i < commands.size(); ++i) {
            EXPECT_EQ(run.answers[i].rfind("ok", 0), 0u) << commands[i] << " -> " << run.answers[i];
        }
        for (const std::string& file : files) {
            const auto picture = Picture::Load(shots / file);
            ASSERT_TRUE(picture) << file << " was not written";
            EXPECT_EQ(picture->width, shape.width) << file;
            EXPECT_EQ(picture->height, shape.height) << file;
            EXPECT_GT(picture->LumaSpread(), 8.0) << file << " is blank";
        }
        // Between the menu's panels, the yard and its turning truck.
        const auto menu = Picture::Load(shots / "04_main_menu.png");
        ASSERT_TRUE(menu);
        const Region middle{0.38f, 0.3f, 0.66f, 0.9f};
        EXPECT_GT(menu->ShareUnlike(middle, {background, navy}, 20), 0.9)
            << "the main menu stands over the 3D yard";
        EXPECT_GT(menu->LumaSpread(middle), 10.0) << "a flat colour where the yard should be";
    }
}

}  // namespace
}  // namespace lockhaul
