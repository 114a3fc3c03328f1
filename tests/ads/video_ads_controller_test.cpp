/*
 * Drives VideoAdsController against the simulated video network and checks what reaches the
 * network, the log and the caller's action. A typical test starts a wrapper, marks a placement
 * ready, asks for a show and then ends the view by hand with a chosen result. The simulator's
 * record and the log gather lines across steps, so tests drain them just before the step they
 * measure. Some tests call AdFinished directly, to deliver a result that no running view produced.
 */
#include "ads/video_ads_controller.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/ads_test_fixture.hpp"
#include "core/game_constants.hpp"
#include "platform/adnet/show_result.hpp"
#include "platform/store/prefs.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul::testing {
namespace {

using adnet::ShowResult;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using VideoAdsControllerTest = AdsTest;

// The defaults are read before any frame has run. The game id is set before the first frame,
// because that frame starts the component and sends the id to the network.
TEST_F(VideoAdsControllerTest, StartsWithThePlacementDefaultsAndInitialisesTheNetwork) {
    GameObject* object = engine.CreateObject("VideoAds");
    auto* video = object->AddComponent<VideoAdsController>();
    EXPECT_EQ(video->gameId, "");
    EXPECT_EQ(video->interstitialPlacementId, "video");
    EXPECT_EQ(video->rewardedVideoPlacementId, "rewardedVideo");
    EXPECT_TRUE(video->isTestMode);
    EXPECT_THAT(Sim().TakeRecord(), IsEmpty()) << "nothing before the scene starts";
    video->gameId = "1234567";
    RunFrames(1);
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre("video init 1234567 true"));
}

// The first wrapper to start takes Instance, and a later one neither replaces it nor is destroyed.
// Loading an empty scene then shows that both outlive a scene change and that Instance still
// points at the first.
TEST_F(VideoAdsControllerTest, SecondCopyStaysUnregisteredAndBothSurvive) {
    TempAssets assets;
    assets.Write("scenes/Next.json", R"({"objects": []})");
    Ref<VideoAdsController> first(MakeVideo("First"));
    Ref<VideoAdsController> second(MakeVideo("Second"));
    EXPECT_EQ(VideoAdsController::Instance, first.Get());
    ASSERT_TRUE(engine.LoadScene("Next"));
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(VideoAdsController::Instance, first.Get());
}

TEST_F(VideoAdsControllerTest, InterstitialThatIsNotReadyShowsNothingAndLogsNothing) {
    VideoAdsController* video = MakeVideo();
    // Starting the wrapper has already recorded its init line, so both logs are emptied here to
    // leave only what the refused show adds.
    Sim().TakeRecord();
    LogLines();
    EXPECT_FALSE(video->IsInterstialAvailable());
    video->ShowInterstitial();
    EXPECT_THAT(Sim().TakeRecord(), IsEmpty());
    EXPECT_THAT(LogLines(), IsEmpty());
    EXPECT_TRUE(Sim().Screen().fullScreen.empty());
}

TEST_F(VideoAdsControllerTest, ReadyInterstitialIsShownWithoutCallback) {
    VideoAdsController* video = MakeVideo();
    ASSERT_TRUE(Sim().SetVideoReady("video", true).Succeeded());
    EXPECT_TRUE(video->IsInterstialAvailable());
    Sim().TakeRecord();
    video->ShowInterstitial();
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre("video show video"));
    // Drained after the show, so the check below covers only what the end of the view logs.
    LogLines();
    ASSERT_TRUE(Sim().EndVideo(ShowResult::Finished).Succeeded());
    EXPECT_THAT(LogLines(), IsEmpty()) << "an interstitial reports nothing back";
}

TEST_F(VideoAdsControllerTest, ConfiguredPlacementIdsAreTheOnesAsked) {
    adnet::AdNetConfig config;
    config.placements = {{"inter2", {1.0, true, 5.0}}, {"video", {1.0, true, 5.0}}};
    Sim().SetConfig(config);
    VideoAdsController* video = MakeVideo();
    // The id changes after the wrapper has started, so this also proves that it is read at each
    // call and not kept from start-up.
    video->interstitialPlacementId = "inter2";
    // The default placement is ready first, and the wrapper must still answer no, since it now
    // asks about inter2 only.
    ASSERT_TRUE(Sim().SetVideoReady("video", true).Succeeded());
    EXPECT_FALSE(video->IsInterstialAvailable());
    ASSERT_TRUE(Sim().SetVideoReady("inter2", true).Succeeded());
    Sim().TakeRecord();
    video->ShowInterstitial();
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre("video show inter2"));
}

// Both placements are configured with false where the previous test has true. Being ready is then
// not enough: neither kind of show may reach the network, and the action must not run.
TEST_F(VideoAdsControllerTest, ContentThatIsNotAShowableAdIsNeverShown) {
    adnet::AdNetConfig config;
    config.placements = {{"video", {1.0, false, 5.0}}, {"rewardedVideo", {1.0, false, 5.0}}};
    Sim().SetConfig(config);
    VideoAdsController* video = MakeVideo();
    ASSERT_TRUE(Sim().SetVideoReady("video", true).Succeeded());
    ASSERT_TRUE(Sim().SetVideoReady("rewardedVideo", true).Succeeded());
    Sim().TakeRecord();
    int runs = 0;
    video->ShowInterstitial();
    video->ShowVideoRewardedAd([&] { ++runs; });
    // Two more frames would catch a show or an action that was merely delayed.
    RunFrames(2);
    EXPECT_THAT(Sim().TakeRecord(), IsEmpty());
    EXPECT_EQ(runs, 0);
}

// One way a rewarded view can end, with the complete log it must leave and how often the action
// must run. PrintTo makes GoogleTest print the case name in failures.
struct FinishCase {
    const char* name;
    ShowResult result;
    std::vector<std::string> log;
    int actionRuns;
    friend void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }
};

// AdsTest already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class VideoAdFinishedTest : public AdsTest, public ::testing::WithParamInterface<FinishCase> {};

// Every result logs exactly one line, but only Finished runs the action, so a skipped or failed
// view earns nothing.
TEST_P(VideoAdFinishedTest, RewardedViewLogsItsEndAndRunsTheActionOnlyWhenFinished) {
    VideoAdsController* video = MakeVideo();
    ASSERT_TRUE(Sim().SetVideoReady("rewardedVideo", true).Succeeded());
    int runs = 0;
    video->ShowVideoRewardedAd([&] { ++runs; });
    // The record was not drained after start-up, so the init line comes first, and the exact match
    // rules out any other network call.
    EXPECT_THAT(Sim().TakeRecord(),
                ElementsAre("video init 1234567 true", "video show rewardedVideo"));
    LogLines();
    ASSERT_TRUE(Sim().EndVideo(GetParam().result).Succeeded());
    EXPECT_EQ(LogLines(), GetParam().log);
    EXPECT_EQ(runs, GetParam().actionRuns);
    EXPECT_FALSE(Prefs::HasKey(GameConstants::TotalCoins)) << "the video network pays no coins";
}

INSTANTIATE_TEST_SUITE_P(
    Results, VideoAdFinishedTest,
    ::testing::Values(
        FinishCase{"Failed", ShowResult::Failed, {"info Rewarded ad failed to show"}, 0},
        FinishCase{"Skipped", ShowResult::Skipped, {"info Rewarded ad skipped by the user"}, 0},
        FinishCase{
            "Finished", ShowResult::Finished, {"info Rewarded ad finished successfully"}, 1}),
    [](const ::testing::TestParamInfo<FinishCase>& param) {
        return std::string(param.param.name);
    });

// A value matching none of the handled results is passed straight to AdFinished while an action is
// set, so a fallback that treated it as finished would raise runs to 1.
TEST_F(VideoAdsControllerTest, UnknownResultDoesNothing) {
    VideoAdsController* video = MakeVideo();
    ASSERT_TRUE(Sim().SetVideoReady("rewardedVideo", true).Succeeded());
    int runs = 0;
    video->ShowVideoRewardedAd([&] { ++runs; });
    LogLines();
    video->AdFinished(static_cast<ShowResult>(7));
    EXPECT_THAT(LogLines(), IsEmpty());
    EXPECT_EQ(runs, 0);
}

// The action is optional: a finished view without one still logs its end and leaves the coin total
// unwritten.
TEST_F(VideoAdsControllerTest, FinishedViewWithoutActionChangesNothingElse) {
    VideoAdsController* video = MakeVideo();
    ASSERT_TRUE(Sim().SetVideoReady("rewardedVideo", true).Succeeded());
    video->ShowVideoRewardedAd();
    LogLines();
    ASSERT_TRUE(Sim().EndVideo(ShowResult::Finished).Succeeded());
    EXPECT_THAT(LogLines(), ElementsAre("info Rewarded ad finished successfully"));
    EXPECT_FALSE(Prefs::HasKey(GameConstants::TotalCoins));
}

// The show is refused because nothing is ready. Calling AdFinished by hand then reveals whether
// the action was kept anyway, which would make runs 1.
TEST_F(VideoAdsControllerTest, ActionGivenWhileNotReadyIsNotStored) {
    VideoAdsController* video = MakeVideo();
    int runs = 0;
    video->ShowVideoRewardedAd([&] { ++runs; });
    EXPECT_TRUE(Sim().Screen().fullScreen.empty());
    video->AdFinished(ShowResult::Finished);
    EXPECT_EQ(runs, 0);
}

// Running the action does not clear it, so a second Finished runs it again and runs goes from 1 to
// 2. The next view, started without an action, replaces it with nothing, and runs stays at 2.
TEST_F(VideoAdsControllerTest, ActionStaysWithItsViewUntilTheNextViewReplacesIt) {
    VideoAdsController* video = MakeVideo();
    ASSERT_TRUE(Sim().SetVideoReady("rewardedVideo", true).Succeeded());
    int runs = 0;
    video->ShowVideoRewardedAd([&] { ++runs; });
    ASSERT_TRUE(Sim().EndVideo(ShowResult::Finished).Succeeded());
    EXPECT_EQ(runs, 1);
    video->AdFinished(ShowResult::Finished);  // it stays set after running
    EXPECT_EQ(runs, 2);

    ASSERT_TRUE(Sim().SetVideoReady("rewardedVideo", true).Succeeded());
    video->ShowVideoRewardedAd();
    ASSERT_TRUE(Sim().EndVideo(ShowResult::Finished).Succeeded());
    EXPECT_EQ(runs, 2) << "a view without an action runs none";
}

// The wrapper is destroyed while its ad is on screen, and the network still ends the view
// normally. That late result must neither run the action nor log anything. The video pointer
// dangles after DestroyImmediate, so it is not used again.
TEST_F(VideoAdsControllerTest, ViewEndingAfterTheWrapperIsGoneIsIgnored) {
    VideoAdsController* video = MakeVideo();
    ASSERT_TRUE(Sim().SetVideoReady("rewardedVideo", true).Succeeded());
    int runs = 0;
    video->ShowVideoRewardedAd([&] { ++runs; });
    engine.DestroyImmediate(&video->gameObject());
    LogLines();
    ASSERT_TRUE(Sim().EndVideo(ShowResult::Finished).Succeeded());
    EXPECT_EQ(runs, 0);
    EXPECT_THAT(LogLines(), IsEmpty());
}

}  // namespace
}  // namespace lockhaul::testing
