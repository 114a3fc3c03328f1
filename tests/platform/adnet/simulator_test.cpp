/*
 * Checks the behaviour that belongs to the simulator rather than to one ad type: the shared
 * request record, time and modes, random fill, reset, the screen list and the text names. Ads and
 * videos queue work in the simulator, Tick moves it forward, and the results appear through the
 * ads, their events, the screen and the record. Work requested from inside an event waits for the
 * next tick. Calling TakeRecord or Reset discards shared state, so where a test places them
 * matters.
 */
#include "platform/adnet/simulator.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/adnet/adnet_test_fixture.hpp"
#include "platform/adnet/banner_view.hpp"
#include "platform/adnet/interstitial_ad.hpp"
#include "platform/adnet/reward_based_video_ad.hpp"
#include "platform/adnet/video_network.hpp"

namespace lockhaul::adnet {
namespace {

using AdNetSimulatorTest = AdNetTest;

// Runs each kind of ad through a request and checks the exact text written. Completing a load and
// making a video ready leave no line, so the record holds only what the game itself asked for.
TEST_F(AdNetSimulatorTest, RecordListsRequestsAndShowsInOrder) {
    Sim().SetManual(true);
    auto interstitial = InterstitialAd::Create("ca-int");
    interstitial->LoadAd(AdRequest::Builder().TagForChildDirectedTreatment(false).Build());
    Sim().CompleteOldestLoad(AdKind::Interstitial);
    interstitial->Show();
    auto banner = BannerView::Create("ca-ban", AdSize::Banner(), AdPosition::TopCenter);
    banner->LoadAd(
        AdRequest::Builder().AddTestDevice("0123ABCD").TagForChildDirectedTreatment(false).Build());
    // The banner's load was never completed, yet destroying it is still recorded.
    banner->Destroy();
    auto rewarded = RewardBasedVideoAd::Instance();
    rewarded->LoadAd(AdRequest::Builder().Build(), "ca-rew");
    Sim().CompleteOldestLoad(AdKind::Rewarded);
    rewarded->Show();
    VideoNetwork::Initialize("1234567", true);
    // Has to come after Initialize: readiness given to a network that has not started does not
    // count, and the show below would fail.
    Sim().SetVideoReady("video", true);
    VideoNetwork::Show(VideoNetwork::GetPlacementContent("video").value());

    EXPECT_EQ(Sim().TakeRecord(), (std::vector<std::string>{
                                      "primary load interstitial ca-int child-directed=false",
                                      "primary show interstitial",
                                      "primary banner top-center ca-ban test-device=0123ABCD "
                                      "child-directed=false",
                                      "primary destroy banner",
                                      "primary load rewarded ca-rew",
                                      "primary show rewarded",
                                      "video init 1234567 true",
                                      "video show video",
                                  }));
    EXPECT_TRUE(Sim().TakeRecord().empty()) << "taking the record empties it";
}

TEST_F(AdNetSimulatorTest, SwitchingBackToAutoResumesTheRemainingDelay) {
    auto ad = InterstitialAd::Create("unit-i");
    ad->LoadAd(AdRequest::Builder().Build());
    // The load needs 60 frames. 30 pass here, the 600 in manual mode do not count, and 29 + 1
    // after the switch complete it, so the progress made earlier is kept.
    RunFrames(30);
    Sim().SetManual(true);
    RunFrames(600);
    EXPECT_FALSE(ad->IsLoaded());
    Sim().SetManual(false);
    RunFrames(29);
    EXPECT_FALSE(ad->IsLoaded());
    RunFrames(1);
    EXPECT_TRUE(ad->IsLoaded());
}

TEST_F(AdNetSimulatorTest, BadFrameStepsAdvanceNothing) {
    auto ad = InterstitialAd::Create("unit-i");
    ad->LoadAd(AdRequest::Builder().Build());
    // A step of -5 must not turn the clock back, NaN must not spoil it and infinity must not
    // finish the load at once. The single 1.0 s step below then completes the load exactly on its
    // delay.
    for (double step : {-5.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
        Sim().Tick(step);
    }
    EXPECT_FALSE(ad->IsLoaded());
    Sim().Tick(1.0);
    EXPECT_TRUE(ad->IsLoaded());
}

TEST_F(AdNetSimulatorTest, LoadsRequestedByEventsWaitForTheNextTick) {
    AdNetConfig config = Sim().Config();
    // The values are fill, delay and message: no request gets an ad, and each one is due at the
    // next tick.
    config.banner = {0.0, 0.0, "No fill"};
    Sim().SetConfig(config);
    // Like a caller that answers every failure with a new banner: one failure per tick, no spin.
    int failures = 0;
    // Held in a named std::function so that the handler inside can call it again. The handler
    // captures it by reference, so it must outlive the ticks below.
    std::function<void()> request = [&] {
        auto banner = BannerView::Create("unit-b", AdSize::Banner(), AdPosition::TopCenter);
        banner->OnAdFailedToLoad.Subscribe([&](std::string) {
            ++failures;
            // Queues a new load with no delay while the tick is still settling the old one. If
            // that load were taken up in the same tick, the tick would never end.
            request();
        });
        banner->LoadAd(AdRequest::Builder().Build());
    };
    request();
    Sim().Tick(kFrameSeconds);
    EXPECT_EQ(failures, 1);
    // One failure from the first tick plus one for each of these 4 frames makes 5. The load
    // requested by the fifth failure is the one still pending.
    RunFrames(4);
    EXPECT_EQ(failures, 5);
    EXPECT_EQ(Sim().PendingLoads(AdKind::Banner), 1u);
}

// Outcomes of `count` interstitial loads at fill `chance` with `seed`, as a string of 1s and 0s.
std::string FillPattern(std::uint64_t seed, int count, double chance) {
    AdNetConfig config = Simulator::Get().Config();
    config.interstitial = {chance, 0.0, "No fill"};
    config.seed = seed;
    // Applying the configuration must also restart the random sequence from the seed, otherwise
    // two calls with the same arguments would give different patterns.
    Simulator::Get().SetConfig(config);
    std::string pattern;
    for (int i = 0; i < count; ++i) {
        auto ad = InterstitialAd::Create("unit-i");
        ad->LoadAd(AdRequest::Builder().Build());
        // With a delay of 0, a zero step is enough to settle the load, so an ad that is not loaded
        // on the next line has failed.
        Simulator::Get().Tick(0.0);
        pattern += ad->IsLoaded() ? '1' : '0';
    }
    // Drops the load lines gathered by the loop.
    Simulator::Get().TakeRecord();
    return pattern;
}

TEST_F(AdNetSimulatorTest, PartialFillFollowsTheSeed) {
    const std::string first = FillPattern(7, 1000, 0.5);
    EXPECT_EQ(FillPattern(7, 1000, 0.5), first) << "same seed, same outcomes";
    EXPECT_NE(FillPattern(8, 1000, 0.5), first);
    // Fixed seeds, so these counts are fixed too; the bounds only say they follow the chance.
    for (double chance : {0.1, 0.5, 0.9}) {
        const std::string pattern = FillPattern(7, 1000, chance);
        const auto filled = static_cast<double>(std::count(pattern.begin(), pattern.end(), '1'));
        // For a chance of 0.5 this accepts 450 to 550 filled loads out of 1000.
        EXPECT_NEAR(filled / 1000.0, chance, 0.05) << "chance " << chance;
    }
}

TEST_F(AdNetSimulatorTest, ControlCommandsWorkInAutoModeToo) {
    auto ad = InterstitialAd::Create("unit-i");
    ad->LoadAd(AdRequest::Builder().Build());
    // No frame has run, so the load is completed by the command ahead of its delay.
    EXPECT_TRUE(Sim().CompleteOldestLoad(AdKind::Interstitial).Succeeded());
    EXPECT_TRUE(ad->IsLoaded());
}

TEST_F(AdNetSimulatorTest, ResetForgetsEverything) {
    Sim().SetManual(true);
    auto ad = InterstitialAd::Create("unit-i");
    ad->LoadAd(AdRequest::Builder().Build());
    auto banner = BannerView::Create("unit-b", AdSize::Banner(), AdPosition::TopCenter);
    banner->LoadAd(AdRequest::Builder().Build());
    Sim().CompleteOldestLoad(AdKind::Banner);
    VideoNetwork::Initialize("game-1", true);
    // Both handles are still held, so the pending load and the displayed banner must disappear
    // because of the reset and not because their owners went away. Reset also ends manual mode,
    // clears the record and stops the video network.
    Sim().Reset();
    EXPECT_FALSE(Sim().IsManual());
    EXPECT_EQ(Sim().PendingLoads(AdKind::Interstitial), 0u);
    EXPECT_TRUE(Sim().Screen().banners.empty());
    EXPECT_TRUE(Sim().TakeRecord().empty());
    EXPECT_FALSE(VideoNetwork::IsInitialized());
    EXPECT_EQ(Sim().Config().banner.loadDelaySeconds, AdNetConfig{}.banner.loadDelaySeconds);
}

// An interstitial and a video can be on screen together. They are listed in the order shown, and
// closing the first must leave the second in place.
TEST_F(AdNetSimulatorTest, ScreenListsFullScreenAdsInTheOrderShown) {
    Sim().SetManual(true);
    auto ad = InterstitialAd::Create("unit-i");
    ad->LoadAd(AdRequest::Builder().Build());
    Sim().CompleteOldestLoad(AdKind::Interstitial);
    ad->Show();
    VideoNetwork::Initialize("game-1", true);
    Sim().SetVideoReady("video", true);
    VideoNetwork::Show(VideoNetwork::GetPlacementContent("video").value());
    ScreenView screen = Sim().Screen();
    ASSERT_EQ(screen.fullScreen.size(), 2u);
    EXPECT_EQ(screen.fullScreen[0].kind, ScreenAdKind::Interstitial);
    EXPECT_EQ(screen.fullScreen[1].kind, ScreenAdKind::Video);
    EXPECT_EQ(screen.fullScreen[1].lengthSeconds, 5.0);
    Sim().CloseShown(AdKind::Interstitial);
    ASSERT_EQ(Sim().Screen().fullScreen.size(), 1u);
    EXPECT_EQ(Sim().Screen().fullScreen[0].kind, ScreenAdKind::Video);
}

// Turning a value into its name and parsing it back must return the same value, so adding a value
// calls for matching changes on both sides.
TEST_F(AdNetSimulatorTest, NamesRoundTrip) {
    for (AdKind kind : {AdKind::Interstitial, AdKind::Banner, AdKind::Rewarded}) {
        EXPECT_EQ(ParseAdKind(AdKindName(kind)), kind);
    }
    for (ShowResult result : {ShowResult::Failed, ShowResult::Skipped, ShowResult::Finished}) {
        EXPECT_EQ(ParseShowResult(ShowResultName(result)), result);
    }
    for (AdPosition position :
         {AdPosition::TopLeft, AdPosition::TopCenter, AdPosition::TopRight, AdPosition::Center,
          AdPosition::BottomLeft, AdPosition::BottomCenter, AdPosition::BottomRight}) {
        EXPECT_EQ(ParseAdPosition(AdPositionName(position)), position);
    }
    // Unknown names give an empty result. "video" is a kind of ad on screen but not an AdKind, and
    // "top" alone is not accepted as the start of a longer position name.
    EXPECT_FALSE(ParseAdKind("video").has_value());
    EXPECT_FALSE(ParseShowResult("done").has_value());
    EXPECT_FALSE(ParseAdPosition("top").has_value());
}

}  // namespace
}  // namespace lockhaul::adnet
