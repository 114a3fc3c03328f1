// The driving HUD in a real window, driven by the automation driver on level 3: screenshots of
// the chase and cab views, the wheel and tilt modes, the pause menu and the win, kept in the
// build folder (window-screenshots-hud/) and judged where each widget must show. Needs a display:
// scripts/window_test.sh runs it under Xvfb with LOCKHAUL_WINDOW_TESTS=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/game_process.hpp"
#include "window/picture_checks.hpp"

namespace lockhaul {
namespace {

using testing::Picture;
using testing::Region;
using testing::Rgb;

// Where the widgets stand on a 16:9 window, as fractions of it (the layout is made at
// 1920x1080 and scaled).
constexpr Region kSpeedPanel{0.016f, 0.028f, 0.187f, 0.26f};
constexpr Region kMinimapCorner{0.788f, 0.159f, 0.803f, 0.186f};
constexpr Region kMinimapWindow{0.83f, 0.22f, 0.93f, 0.30f};
constexpr Region kAhead{0.3f, 0.2f, 0.7f, 0.65f};
constexpr Region kDialog{0.2f, 0.15f, 0.8f, 0.85f};
constexpr Region kSteerControls{0.02f, 0.45f, 0.32f, 0.98f};

const Rgb kFramePanel{30, 42, 56};
// The orange of the chevron's back half, lit and in shade (the front half's yellow is too like
// the depot's sign to tell apart).
const std::vector<Rgb> kChevron = {{255, 143, 26}, {200, 110, 20}, {160, 90, 16}};
const Rgb kGreen{92, 184, 92};
const Rgb kStarYellow{255, 210, 51};

double ShareLike(const Picture& picture, Region region, const std::vector<Rgb>& colours,
                 int tolerance) {
    return 1.0 - picture.ShareUnlike(region, colours, tolerance);
}

class WindowFlowHudTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* enabled = std::getenv("LOCKHAUL_WINDOW_TESTS");
        if (!enabled || std::string(enabled) != "1") {
            GTEST_SKIP() << "set LOCKHAUL_WINDOW_TESTS=1 with a display (scripts/window_test.sh)";
        }
        shots_ = std::filesystem::path(LOCKHAUL_BINARY).parent_path() / "window-screenshots-hud";
        std::filesystem::remove_all(shots_);
        std::filesystem::create_directories(shots_);
    }

    std::string Shot(const char* name) const {
        return "screenshot " + (shots_ / name).string() + "\nexpect ok\n";
    }
    Picture Load(const char* name) const {
        auto picture = Picture::Load(shots_ / name);
        EXPECT_TRUE(picture) << name << " was not written";
        return picture ? *picture : Picture{};
    }

    std::filesystem::path shots_;
    testing::GameProcess game_;
};

TEST_F(WindowFlowHudTest, TheHudShowsItsWidgetsInTheChaseAndCabViews) {
    const std::string script = std::string(R"(
adnet mode manual
wait-scene MainMenu 20
expect ok
pref set SelectedLevel int 2
call LoadingManager.LoadScene "Gameplay"
wait-scene Gameplay 40
expect ok
frames 2
click Canvas/ObjectiveScreen/Panel/Close
expect ok
drive 1 0
wait 3
)") + Shot("chase.png") + R"(
call MainCamera:VehicleCamera.ChangeView
expect ok
wait 0.5
)" + Shot("cab.png") + R"(
call MainCamera:VehicleCamera.ChangeView
call MainCamera:VehicleCamera.ChangeView
drive 0 0
call Canvas/DrivingScreen:CarControls.ChangeControls
expect ok
wait 0.5
)" + Shot("wheel.png") + R"(
click Canvas/HUD/PauseButton
expect ok
frames 10
)" + Shot("pause.png") + R"(
click Canvas/PauseScreen/Panel/Resume
expect ok
call Level03/ParkingZone:ParkingHandler.LevelCompleted
expect ok
frames 10
)" + Shot("complete.png") + "quit\n";
    testing::GameProcessOptions options;
    options.headless = false;
    options.seed = 7;
    options.environment = {{"SDL_AUDIODRIVER", "dummy"}};
    const testing::GameRun run = game_.Run(script, options);
    ASSERT_EQ(run.exitCode, 0) << run.Transcript();
    ASSERT_FALSE(run.HasFailedExpect()) << run.Transcript();

    for (const char* view : {"chase.png", "cab.png"}) {
        const Picture picture = Load(view);
        ASSERT_EQ(picture.width, 1280) << view;
        ASSERT_EQ(picture.height, 720) << view;
        EXPECT_GT(picture.EdgeShare(kSpeedPanel), 0.01) << view << ": no speed or distance figures";
        EXPECT_GT(ShareLike(picture, kMinimapCorner, {kFramePanel}, 12), 0.9)
            << view << ": the minimap's frame hides the corners of its view";
        EXPECT_GT(picture.ShareUnlike(kMinimapWindow, {kFramePanel}, 12), 0.9)
            << view << ": the map shows through the frame's window";
        EXPECT_GT(ShareLike(picture, kAhead, kChevron, 28), 0.002)
            << view << ": the guidance chevron is not in sight";
    }
    const Picture wheel = Load("wheel.png");
    // The wheel's dark rim and spokes in place of the left and right buttons.
    EXPECT_GT(ShareLike(wheel, kSteerControls, {{52, 56, 64}, {88, 94, 106}}, 14), 0.1)
        << "no steering wheel";
    const Picture pause = Load("pause.png");
    EXPECT_GT(ShareLike(pause, kDialog, {kGreen}, 20), 0.02) << "no RESUME button";
    const Picture complete = Load("complete.png");
    EXPECT_GT(ShareLike(complete, kDialog, {kStarYellow}, 30), 0.005) << "no stars";
    EXPECT_GT(complete.EdgeShare(kDialog), 0.01) << "no figures";
}

}  // namespace
}  // namespace lockhaul
