// The first second of a fresh installation, played by the real executable through the automation
// driver: splash, then the main menu with the loading screen gone, its music playing and the
// first interstitial asked for.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/game_run_test.hpp"

namespace lockhaul {
namespace {

using ::testing::Contains;
using testing::GameRun;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// Every run starts with a data folder that does not exist yet.
class SplashFlowTest : public testing::GameRunTest {
protected:
    SplashFlowTest() : GameRunTest(false) {}
};

TEST_F(SplashFlowTest, SplashLeadsToTheMainMenuAfterOneSecond) {
    const std::vector<std::string> commands = {
        "scene",
        "expect ok Splash",
        "active LoadingManager/LoadingScreen",
        "expect ok false",
        "pref has Music",
        "expect ok false",
        // One second of game time is 60 frames: the splash is still up just before it.
        "frames 59",
        "get LoadingManager.SceneToLoad",
        "expect ok \"\"",
        "frames 2",
        "get LoadingManager.SceneToLoad",
        "expect ok \"MainMenu\"",
        "active LoadingManager/LoadingScreen",
        "expect ok true",
        "scene",
        "expect ok Splash",
        "wait-scene MainMenu 1",
        "expect ok",
        // The main menu's scene start runs in the frame after its arrival.
        "frames 1",
        "active LoadingManager/LoadingScreen",
        "expect ok false",
        "instance LoadingManager",
        "expect ok \"LoadingManager\"",
        "audio",
        "ads",
    };
    const GameRun run = Run(commands);
    EXPECT_EQ(run.exitCode, 0);
    const std::size_t singleAnswers = commands.size() - 2;
    ASSERT_GT(run.answers.size(), singleAnswers);
    for (std::size_t i = 0; i < singleAnswers; ++i) {
        EXPECT_THAT(run.answers[i], StartsWith("ok")) << "answer " << i << " to " << commands[i];
    }

    const std::vector<std::string> audio = run.BlockAt(singleAnswers);
    EXPECT_THAT(audio, Contains("play SoundManager/Music main_menu_music"));
    const std::vector<std::string> ads = run.BlockAt(singleAnswers + audio.size() + 1);
    ASSERT_THAT(ads, Not(IsEmpty()));
    EXPECT_THAT(ads[0], StartsWith("primary load interstitial ca-app-pub-"))
        << "the first request, from the configured unit";
    EXPECT_THAT(ads, Not(Contains("primary show interstitial")))
        << "loading the main menu offers no interstitial";
}

}  // namespace
}  // namespace lockhaul
