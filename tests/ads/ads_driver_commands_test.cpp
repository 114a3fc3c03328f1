/*
 * Checks the text commands with which a script inspects and steers the simulated ad networks. Each
 * test creates the wrappers, passes a newline-separated script to Answers and compares the lines
 * that come back. A command answers "ok" with an optional value or "error" with a reason, while
 * "ads" answers with a block of lines closed by a dot. The effects of a script remain after its
 * driver is gone, so tests can also check the wrappers and the simulator afterwards.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/ads_test_fixture.hpp"
#include "platform/app/automation_driver.hpp"

namespace lockhaul::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The driver's `ads` and `adnet` commands against the real wrappers.
class AdsDriverCommandsTest : public AdsTest {
protected:
    // Every answer line of the script, blocks included.
    std::vector<std::string> Answers(const std::string& script) {
        // A new driver is made for each call, but on the fixture's engine, so the script acts on
        // the components the test has created.
        AutomationDriver driver(engine, kFrameSeconds);
        std::istringstream in(script);
        std::ostringstream out;
        exitCode = driver.Run(in, out);
        std::vector<std::string> lines;
        std::istringstream answers(out.str());
        // std::getline yields no extra empty entry after the last newline, so the number of
        // entries equals the number of answer lines.
        for (std::string line; std::getline(answers, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Starts at -1 so that a 0 seen by a test must have come from Run.
    int exitCode = -1;
};

// The first call returns the load line and its closing dot. It also empties the record, so the
// second returns only a dot: three lines in all.
TEST_F(AdsDriverCommandsTest, AdsListsTheRequestsSinceThePreviousCall) {
    Sim().SetManual(false);
    MakeAdmob();
    EXPECT_THAT(Answers("ads\nads\n"), ElementsAre(InterstitialLoadLine(), ".", "."));
}

TEST_F(AdsDriverCommandsTest, ManualModeHoldsLoadsUntilTold) {
    AdmobAds* ads = MakeAdmob();
    // Leaves manual mode first, so that the check at the end proves the script's own mode command
    // worked.
    Sim().SetManual(false);
    // In auto mode 61 frames are enough to deliver a load, so "ok false" after 120 shows that it
    // is being held. Only one load was waiting, so the second load command is refused.
    const std::vector<std::string> answers = Answers(
        "adnet mode manual\n"
        "frames 120\n"
        "call AdmobAds.IsInterstitialLoaded\n"
        "adnet primary interstitial load\n"
        "call AdmobAds.IsInterstitialLoaded\n"
        "adnet primary interstitial load\n");
    EXPECT_THAT(answers,
                ElementsAre("ok", "ok", "ok false", "ok", "ok true", "error nothing waiting"));
    EXPECT_TRUE(ads->IsInterstitialLoaded());
    EXPECT_TRUE(Sim().IsManual());
}

TEST_F(AdsDriverCommandsTest, FailureMessageIsTheRestOfTheLine) {
    MakeAdmob();
    LogLines();
    // The spaces before the message are dropped, but the double space inside it is kept, and the
    // final 3 is part of the text and not a separate argument.
    EXPECT_THAT(Answers("adnet primary interstitial fail  Network  error 3\n"), ElementsAre("ok"));
    EXPECT_THAT(LogLines(), ElementsAre("info Interstitial Failed to load: Network  error 3"));
}

TEST_F(AdsDriverCommandsTest, ViewerPlaysTheRewardedVideoAndTheVideoNetwork) {
    MakeAdmob();
    MakeVideo();
    // The first "end" takes the video off the screen, so the second has nothing to act on. A
    // placement name that does not exist gets an error of its own.
    const std::vector<std::string> answers = Answers(
        "call AdmobAds.RequestRewardBasedVideo\n"
        "adnet primary rewarded load\n"
        "call AdmobAds.ShowRewardBasedVideo\n"
        "adnet primary rewarded earn\n"
        "adnet primary rewarded close\n"
        "pref get TotalCoins\n"
        "adnet video ready video true\n"
        "call VideoAdsController.ShowInterstitial\n"
        "adnet video end finished\n"
        "adnet video end skipped\n"
        "adnet video ready nowhere true\n");
    EXPECT_THAT(answers, ElementsAre("ok", "ok", "ok", "ok", "ok", "ok int 200", "ok", "ok", "ok",
                                     "error nothing on screen", "error no placement nowhere"));
}

TEST_F(AdsDriverCommandsTest, MalformedCommandsAreRefusedWithoutSideEffects) {
    MakeAdmob();
    Sim().TakeRecord();
    const std::vector<std::string> answers = Answers(
        "adnet\n"
        "adnet mode sometimes\n"
        "adnet primary popup load\n"
        "adnet primary rewarded fail oops\n"
        "adnet primary banner earn\n"
        "adnet primary interstitial fail\n"
        "adnet video ready video maybe\n"
        "adnet video end exploded\n"
        "ads now\n");
    // Checked first because the loop would also pass with answers missing; each bad line must give
    // exactly one answer. Only the "error " prefix is compared, not the reason.
    ASSERT_EQ(answers.size(), 9u);
    for (const std::string& answer : answers) {
        EXPECT_THAT(answer, ::testing::StartsWith("error ")) << answer;
    }
    // The load from the start is still waiting, so the "fail" command without a message did not
    // use it up.
    EXPECT_EQ(Sim().PendingLoads(adnet::AdKind::Interstitial), 1u);
    EXPECT_TRUE(Sim().IsManual()) << "a refused mode changes nothing";
    // Refused commands do not make the run itself fail.
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
}  // namespace lockhaul::testing
