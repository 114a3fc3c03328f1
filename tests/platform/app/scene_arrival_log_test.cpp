/*
 * Plays made-up sequences of scene runs and presented frames, with invented times, into a scene
 * arrival log and compares the lines it writes. A scene goes through three steps: active when it
 * first runs, first drawn with the next presented frame, and taking input with the first frame
 * presented as open to input. The last two may fall on the same frame. Repeated calls for a step
 * already reached must add no line.
 */
#include "platform/app/scene_arrival_log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_lines.hpp"

namespace lockhaul {
namespace {

using testing::TakeLogLines;

class SceneArrivalLogTest : public ::testing::Test {
protected:
    // The log is shared by the whole process, so entries from earlier tests are dropped before
    // lines are compared.
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
    }
    void TearDown() override { Log::SetEcho(true); }
};

TEST_F(SceneArrivalLogTest, EachArrivalIsLoggedOnceAtEachStep) {
    SceneArrivalLog log;
    // Times are rounded to the nearest millisecond: 20.4 is logged as 20 and 31.6 as 32.
    log.SceneRan("Splash", 1, 20.4);
    log.FramePresented(true, 31.6);
    log.SceneRan("Splash", 1, 40);
    log.FramePresented(true, 48);
    // The menu arrives under the loader's screen: drawn before it takes input.
    log.SceneRan("MainMenu", 2, 1100);
    log.FramePresented(false, 1110);
    log.SceneRan("MainMenu", 2, 1112);
    log.FramePresented(false, 1120);
    log.SceneRan("MainMenu", 2, 1122);
    log.FramePresented(true, 1131);
    log.FramePresented(true, 1140);
    EXPECT_EQ(TakeLogLines(Log::Level::Info),
              (std::vector<std::string>{
                  "Window: scene Splash active 20 ms after start",
                  "Window: scene Splash first drawn 32 ms after start",
                  "Window: scene Splash takes input 32 ms after start",
                  "Window: scene MainMenu active 1100 ms after start",
                  "Window: scene MainMenu first drawn 1110 ms after start",
                  "Window: scene MainMenu takes input 1131 ms after start",
              }));
}

TEST_F(SceneArrivalLogTest, TheSameSceneLoadedAgainIsANewArrival) {
    SceneArrivalLog log;
    log.SceneRan("Gameplay", 3, 5000);
    log.FramePresented(true, 5010);
    EXPECT_FALSE(log.WaitingForInput());
    // The name is unchanged, so only the number going from 3 to 4 tells this load from the
    // previous one.
    log.SceneRan("Gameplay", 4, 9000);
    EXPECT_TRUE(log.WaitingForInput());
    log.FramePresented(true, 9010);
    EXPECT_EQ(TakeLogLines(Log::Level::Info),
              (std::vector<std::string>{
                  "Window: scene Gameplay active 5000 ms after start",
                  "Window: scene Gameplay first drawn 5010 ms after start",
                  "Window: scene Gameplay takes input 5010 ms after start",
                  "Window: scene Gameplay active 9000 ms after start",
                  "Window: scene Gameplay first drawn 9010 ms after start",
                  "Window: scene Gameplay takes input 9010 ms after start",
              }));
}

TEST_F(SceneArrivalLogTest, AFramePresentedBeforeAnySceneIsNotLogged) {
    SceneArrivalLog log;
    // With no scene yet there is nothing to wait for, so the answer is the same as after a
    // finished arrival.
    EXPECT_FALSE(log.WaitingForInput());
    log.FramePresented(true, 10);
    EXPECT_TRUE(TakeLogLines(Log::Level::Info).empty());
}

}  // namespace
}  // namespace lockhaul
