/*
 * Drives a SplashController through a real engine, frame by frame, and watches what it asks of a
 * LoadingManager. One test follows the request through to the active scene, one halves the time
 * scale to show that the wait is counted in game time, and one leaves the loader out and reads the
 * error log instead. The fixture writes its own tiny MainMenu scene into temporary assets, so the
 * load has something to find.
 */
#include "core/splash_controller.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/loading_manager.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "support/log_lines.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul::testing {
namespace {

class SplashControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // Lines recorded by an earlier test are dropped here, since the last test counts errors
        // exactly.
        Log::TakeRecorded();
        assets.Write("scenes/MainMenu.json", R"({"objects": []})");
    }
    void TearDown() override {
        Log::TakeRecorded();
        Log::SetEcho(true);
    }

    void MakeSplash(bool withLoader) {
        if (withLoader) {
            loader = engine.CreateObject("Loader")->AddComponent<LoadingManager>();
        }
        engine.CreateObject("Splash")->AddComponent<SplashController>();
    }

    // Frames of 1/60 s until the loader has been asked for a scene; -1 when it never is.
    int FramesUntilRequest(int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            engine.Frame(1.0 / 60.0);
            // SceneToLoad is read after the frame has run, so the returned number includes the
            // frame that made the request. The loader must exist: call MakeSplash(true) first.
            if (!loader->SceneToLoad.empty()) {
                return frame;
            }
        }
        return -1;
    }

    TempAssets assets;
    Engine engine;
    LoadingManager* loader = nullptr;
};

TEST_F(SplashControllerTest, AsksForTheMainMenuOneSecondAfterTheSceneStarts) {
    MakeSplash(true);
    const int frame = FramesUntilRequest(120);
    // Sixty frames of 1/60 s add up to one second only within rounding, so the request may fall
    // one frame later.
    EXPECT_GE(frame, 60);
    EXPECT_LE(frame, 61);
    EXPECT_EQ(loader->SceneToLoad, "MainMenu");
    // The request and the scene change need not share a frame. Up to ten more frames are allowed,
    // and the loop stops early once the scene is active.
    for (int i = 0; i < 10 && engine.activeSceneName() != "MainMenu"; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    EXPECT_EQ(engine.activeSceneName(), "MainMenu");
}

TEST_F(SplashControllerTest, TheSecondIsOfGameTime) {
    MakeSplash(true);
    engine.SetTimeScale(0.5f);
    const int frame = FramesUntilRequest(240);
    // At half speed a frame adds 1/120 s of game time, so one second takes 120 frames.
    EXPECT_GE(frame, 120);
    EXPECT_LE(frame, 121);
}

TEST_F(SplashControllerTest, WithoutALoaderTheFailureIsLogged) {
    MakeSplash(false);
    // Seventy frames are about 1.17 s, past the moment of the request. Exactly one error in that
    // time also shows that the failure is not repeated each frame.
    for (int i = 0; i < 70; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    const std::vector<std::string> errors = testing::TakeLogLines(Log::Level::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "SplashController: no LoadingManager is registered; LoadScene MainMenu skipped");
}

}  // namespace
}  // namespace lockhaul::testing
