/*
 * Drives the AdmobAds component against a simulated ad network and checks what it requests, shows,
 * logs and pays. Most tests create the wrapper through MakeAdmob, move its pending loads along
 * with CompleteOldestLoad or FailOldestLoad, then compare the simulator's record and the captured
 * log with the expected lines. Reading the record or the log also empties it, so a bare
 * TakeRecord() or LogLines() discards set-up output before the step under test. Loads finish
 * oldest first, so the order of requests decides which handle an event reaches. Coins are checked
 * through the stored preference.
 */
#include "ads/admob_ads.hpp"

#include <climits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/ads_test_fixture.hpp"
#include "core/game_constants.hpp"
#include "platform/adnet/ad_kind.hpp"
#include "platform/adnet/screen_view.hpp"
#include "platform/store/prefs.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul::testing {
namespace {

using adnet::AdKind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using AdmobAdsTest = AdsTest;

// Reads the stored total afresh on each call, with 0 for a missing key. Tests that expect 200
// after one reward rely on no earlier total being left in the store.
int Coins() {
    return Prefs::GetInt(GameConstants::TotalCoins, 0);
}

// The record shows what was asked for; the pending counts show that the load is still waiting and
// that banners and rewarded videos are left until something asks for them.
TEST_F(AdmobAdsTest, StartRequestsOneChildSafeInterstitialAndNothingElse) {
    MakeAdmob();
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre(InterstitialLoadLine()));
    EXPECT_EQ(Sim().PendingLoads(AdKind::Interstitial), 1u);
    EXPECT_EQ(Sim().PendingLoads(AdKind::Banner), 0u);
    EXPECT_EQ(Sim().PendingLoads(AdKind::Rewarded), 0u);
}

// Being registered decides only who is reachable through Instance. The second copy still makes its
// own request, hence two identical load lines.
TEST_F(AdmobAdsTest, SecondCopyStaysUnregisteredSurvivesAndRequestsItsOwnInterstitial) {
    TempAssets assets;
    // The next scene is empty, so whatever is alive after the load was carried over and not
    // created by it.
    assets.Write("scenes/Next.json", R"({"objects": []})");
    AdmobAds* first = MakeAdmob("First");
    AdmobAds* second = MakeAdmob("Second");
    EXPECT_EQ(AdmobAds::Instance.Get(), first);
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre(InterstitialLoadLine(), InterstitialLoadLine()));

    // A Ref turns false once its component is destroyed, which a raw pointer cannot tell, so the
    // references are taken before the scene change.
    Ref<AdmobAds> firstRef(first);
    Ref<AdmobAds> secondRef(second);
    ASSERT_TRUE(engine.LoadScene("Next"));
    EXPECT_TRUE(firstRef) << "the registered wrapper survives scene changes";
    EXPECT_TRUE(secondRef) << "a later copy is not destroyed either";
    EXPECT_EQ(AdmobAds::Instance.Get(), first);
}

// Destroying the registered wrapper frees Instance, and the next wrapper to start takes it.
TEST_F(AdmobAdsTest, CopyCreatedAfterTheRegisteredOneIsDestroyedRegistersItself) {
    AdmobAds* first = MakeAdmob("First");
    engine.DestroyImmediate(&first->gameObject());
    AdmobAds* second = MakeAdmob("Second");
    EXPECT_EQ(AdmobAds::Instance.Get(), second);
}

TEST_F(AdmobAdsTest, FailuresAreRetriedOnlyFiveTimesInTheWrappersLife) {
    AdmobAds* ads = MakeAdmob();
    Sim().TakeRecord();
    int failures = 0;
    // The loop ends when no load is left to fail. The load from the start fails, then each of the
    // five re-requests fails, giving 1 + 5 = 6. Without a limit on retries this loop would not
    // end.
    while (Sim().FailOldestLoad(AdKind::Interstitial, "No fill").Succeeded()) {
        ++failures;
    }
    EXPECT_EQ(failures, 6) << "the load at start and five re-requests";
    EXPECT_EQ(ads->x(), 5);
    // Five lines here but six in the log: the request made at the start was drained before the
    // loop, while each of the six failures was logged inside it.
    EXPECT_EQ(Sim().TakeRecord(), std::vector<std::string>(5, InterstitialLoadLine()));
    EXPECT_EQ(LogLines(), std::vector<std::string>(6, "info Interstitial Failed to load: No fill"));

    // A later failure (from a load the game asked for itself) is only logged.
    ads->RequestInterstitial();
    // Removes the line of the manual request, so that a line in the next read could only be an
    // automatic retry.
    Sim().TakeRecord();
    ASSERT_TRUE(Sim().FailOldestLoad(AdKind::Interstitial, "Network error").Succeeded());
    EXPECT_THAT(Sim().TakeRecord(), IsEmpty());
    EXPECT_THAT(LogLines(), ElementsAre("info Interstitial Failed to load: Network error"));
    EXPECT_EQ(ads->x(), 5);
}

// Both events draw on one allowance: 3 failures + 2 closes = 5 re-requests, so the close that
// follows, the sixth event, is logged but requests nothing.
TEST_F(AdmobAdsTest, ClosesAndFailuresShareTheSameFiveRetries) {
    AdmobAds* ads = MakeAdmob();
    // Three failed loads, then two shown-and-closed interstitials use up the five re-requests.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Sim().FailOldestLoad(AdKind::Interstitial, "No fill").Succeeded());
    }
    for (int i = 0; i < 2; ++i) {
        // Completes the load re-requested by the previous failure or close; it succeeds only while
        // the allowance still yields a new request.
        ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Interstitial).Succeeded());
        ads->ShowInterstitial();
        ASSERT_TRUE(Sim().CloseShown(AdKind::Interstitial).Succeeded());
    }
    EXPECT_EQ(ads->x(), 5);
    // The second close made the fifth re-request, so one last interstitial is still on its way to
    // be shown and closed.
    ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Interstitial).Succeeded());
    ads->ShowInterstitial();
    Sim().TakeRecord();
    LogLines();
    ASSERT_TRUE(Sim().CloseShown(AdKind::Interstitial).Succeeded());
    EXPECT_THAT(LogLines(), ElementsAre("info Interstitial Closed event received."));
    EXPECT_THAT(Sim().TakeRecord(), IsEmpty()) << "no sixth automatic request";
    EXPECT_EQ(Sim().PendingLoads(AdKind::Interstitial), 0u);
}

TEST_F(AdmobAdsTest, ShowInterstitialShowsALoadedOneElseRequestsSilently) {
    AdmobAds* ads = MakeAdmob();
    EXPECT_FALSE(ads->IsInterstitialLoaded());
    Sim().TakeRecord();
    LogLines();
    // The load from the start is still pending, so this call adds a second request and makes that
    // one the wrapper's current interstitial. Two loads now wait in the queue.
    ads->ShowInterstitial();
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre(InterstitialLoadLine()));
    EXPECT_THAT(LogLines(), IsEmpty());

    // The handle requested at start was replaced, not dropped: its load completes first but it
    // is no longer the wrapper's interstitial.
    ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Interstitial).Succeeded());
    EXPECT_FALSE(ads->IsInterstitialLoaded());
    // The second completion belongs to the replacement handle, so only now does the wrapper report
    // a loaded interstitial.
    ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Interstitial).Succeeded());
    EXPECT_TRUE(ads->IsInterstitialLoaded());
    ads->ShowInterstitial();
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre("primary show interstitial"));
    // Showing uses the interstitial up; it does not count as loaded a second time.
    EXPECT_FALSE(ads->IsInterstitialLoaded());
}

// The component is added directly instead of through MakeAdmob and no request has been made yet,
// so the queries and RemoveBanner must cope with having no handle of any kind.
TEST_F(AdmobAdsTest, IsInterstitialLoadedIsFalseBeforeAnyRequest) {
    GameObject* object = engine.CreateObject("Ads");
    auto* ads = object->AddComponent<AdmobAds>();
    EXPECT_FALSE(ads->IsInterstitialLoaded());
    EXPECT_FALSE(ads->IsRewardedVideoLoaded());
    ads->RemoveBanner();  // nothing to remove: does nothing
    EXPECT_THAT(Sim().TakeRecord(), IsEmpty());
}

// Pairs a banner method with the position text expected in its request line. The member pointer
// lets one test body run for each of the methods.
struct BannerCase {
    const char* name;
    void (AdmobAds::*show)();
    const char* position;
    // GoogleTest finds this by argument-dependent lookup and uses it in failure messages;
    // otherwise it would print the struct as raw bytes.
    friend void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.name; }
};

class AdmobBannerTest : public AdsTest, public ::testing::WithParamInterface<BannerCase> {};

// The replacement ignores the position first asked for: in the bottom-right case the first request
// line says bottom-right and the one after the failure says top-center.
TEST_P(AdmobBannerTest, BannerGoesToItsPlaceAndAFailedOneIsReplacedAtTheTopCentre) {
    AdmobAds* ads = MakeAdmob();
    Sim().TakeRecord();
    (ads->*GetParam().show)();
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre(BannerLine(GetParam().position)));

    LogLines();
    ASSERT_TRUE(Sim().FailOldestLoad(AdKind::Banner, "Timeout").Succeeded());
    EXPECT_THAT(LogLines(), ElementsAre("info Banner Failed to load: Timeout"));
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre(BannerLine("top-center")));

    // The failed load has left the queue, so this completes the replacement, and it must be the
    // only banner on screen.
    ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Banner).Succeeded());
    const adnet::ScreenView screen = Sim().Screen();
    ASSERT_EQ(screen.banners.size(), 1u);
    EXPECT_EQ(screen.banners[0].position, adnet::AdPosition::TopCenter);
    EXPECT_EQ(screen.banners[0].size, adnet::AdSize::Banner());
    EXPECT_EQ(screen.banners[0].unitId, kBannerUnit);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, AdmobBannerTest,
    ::testing::Values(
        BannerCase{"ShowBanner", &AdmobAds::ShowBanner, "top-center"},
        BannerCase{"ShowBanneronTop", &AdmobAds::ShowBanneronTop, "top-center"},
        BannerCase{"ShowBanneronTopRight", &AdmobAds::ShowBanneronTopRight, "top-right"},
        BannerCase{"ShowBanneronBottomRight", &AdmobAds::ShowBanneronBottomRight, "bottom-right"}),
    [](const ::testing::TestParamInfo<BannerCase>& param) {
        // GoogleTest appends this to the test name, so the names in the table must be unique and
        // hold only letters, digits and underscores.
        return std::string(param.param.name);
    });

// Each Show call makes another banner, while the wrapper keeps a handle to the newest only. The
// bottom-right one is therefore removed and the earlier top-centre one stays on screen.
TEST_F(AdmobAdsTest, RemoveBannerRemovesOnlyTheNewestBanner) {
    AdmobAds* ads = MakeAdmob();
    ads->ShowBanner();
    ads->ShowBanneronBottomRight();
    ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Banner).Succeeded());
    ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Banner).Succeeded());
    EXPECT_EQ(Sim().Screen().banners.size(), 2u);

    ads->RemoveBanner();
    const adnet::ScreenView screen = Sim().Screen();
    ASSERT_EQ(screen.banners.size(), 1u);
    EXPECT_EQ(screen.banners[0].position, adnet::AdPosition::TopCenter);

    Sim().TakeRecord();
    ads->RemoveBanner();  // already destroyed: not destroyed again
    EXPECT_THAT(Sim().TakeRecord(), IsEmpty());
}

TEST_F(AdmobAdsTest, ShowHiddenBannerNeverRevivesARemovedBanner) {
    AdmobAds* ads = MakeAdmob();
    Sim().TakeRecord();
    ads->ShowHiddenBanner();  // none created yet: a top-centre one
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre(BannerLine("top-center")));
    ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Banner).Succeeded());

    ads->ShowHiddenBanner();  // the current one is shown again, nothing new is made
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre("primary show banner"));

    ads->RemoveBanner();
    ads->ShowHiddenBanner();
    // The single line comes from RemoveBanner. ShowHiddenBanner after it must neither show the old
    // banner nor request another, unlike the first call, which found that no banner had ever been
    // made.
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre("primary destroy banner"));
    EXPECT_TRUE(Sim().Screen().banners.empty());

    // An explicit ShowBanner is the way back after a removal, because it requests a new banner.
    ads->ShowBanner();
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre(BannerLine("top-center")));
}

// Differs from an interstitial, whose close triggers a new request while retries remain.
TEST_F(AdmobAdsTest, BannerClosedIsOnlyLogged) {
    AdmobAds* ads = MakeAdmob();
    ads->ShowBanner();
    ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Banner).Succeeded());
    Sim().TakeRecord();
    LogLines();
    ASSERT_TRUE(Sim().CloseShown(AdKind::Banner).Succeeded());
    EXPECT_THAT(LogLines(), ElementsAre("info Banner Closed event received."));
    EXPECT_THAT(Sim().TakeRecord(), IsEmpty());
}

// Loads the shared rewarded video (requesting it first when nothing is pending).
void LoadRewarded(AdmobAds& ads) {
    // A reward or a close already requests the next video, so a load may be waiting here; asking
    // again would only queue another.
    if (adnet::Simulator::Get().PendingLoads(AdKind::Rewarded) == 0) {
        ads.RequestRewardBasedVideo();
    }
    // A failed ASSERT returns from this helper only, and the calling test carries on after it.
    ASSERT_TRUE(adnet::Simulator::Get().CompleteOldestLoad(AdKind::Rewarded).Succeeded());
    ASSERT_TRUE(ads.IsRewardedVideoLoaded());
}

// The action reads the total itself, which proves the order: it sees 0, and only afterwards does
// the total become 200.
TEST_F(AdmobAdsTest, EarnedRewardRunsTheActionBeforeAdding200Coins) {
    AdmobAds* ads = MakeAdmob();
    std::vector<std::string> order;
    LoadRewarded(*ads);
    ads->ShowRewardBasedVideo([&] { order.push_back("action sees " + std::to_string(Coins())); });
    Sim().TakeRecord();
    LogLines();
    ASSERT_TRUE(Sim().EarnReward().Succeeded());

    EXPECT_THAT(order, ElementsAre("action sees 0"));
    EXPECT_THAT(LogLines(), ElementsAre("info Admob Reward Here!"));
    EXPECT_EQ(Coins(), 200) << "absent counts as 0; the network's own amount is ignored";
    // The next video is requested as soon as the reward is earned, while the current one is still
    // open. The close below then makes a second request.
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre(RewardedLoadLine()));

    ASSERT_TRUE(Sim().CloseShown(AdKind::Rewarded).Succeeded());
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre(RewardedLoadLine())) << "closed: another request";
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(AdmobAdsTest, TwoEarnedViewsAdd400AndEachActionRunsOnce) {
    AdmobAds* ads = MakeAdmob();
    int firstRuns = 0;
    int secondRuns = 0;
    LoadRewarded(*ads);
    ads->ShowRewardBasedVideo([&] { ++firstRuns; });
    ASSERT_TRUE(Sim().EarnReward().Succeeded());
    ASSERT_TRUE(Sim().CloseShown(AdKind::Rewarded).Succeeded());
    // The first view left a load pending, so this completes it without a new request.
    LoadRewarded(*ads);
    ads->ShowRewardBasedVideo([&] { ++secondRuns; });
    ASSERT_TRUE(Sim().EarnReward().Succeeded());
    ASSERT_TRUE(Sim().CloseShown(AdKind::Rewarded).Succeeded());
    EXPECT_EQ(Coins(), 400);
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(secondRuns, 1);
}

// Asking to show too early logs a line and requests a video, but does not keep the action for when
// that video arrives.
TEST_F(AdmobAdsTest, ActionGivenWhileNothingIsLoadedIsDroppedForGood) {
    AdmobAds* ads = MakeAdmob();
    Sim().TakeRecord();
    LogLines();
    int runs = 0;
    ads->ShowRewardBasedVideo([&] { ++runs; });
    EXPECT_THAT(LogLines(), ElementsAre("info Rewarded video not ready yet."));
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre(RewardedLoadLine()));

    LoadRewarded(*ads);
    ads->ShowRewardBasedVideo();
    ASSERT_TRUE(Sim().EarnReward().Succeeded());
    EXPECT_EQ(runs, 0);
    // Coins do not depend on an action being given; the view still pays.
    EXPECT_EQ(Coins(), 200);
}

// The first view ends without a reward, so its action is still unused when the second view starts.
// Showing without an action must clear it, or the second reward would run it.
TEST_F(AdmobAdsTest, ViewWithoutActionClearsTheEarlierAction) {
    AdmobAds* ads = MakeAdmob();
    int runs = 0;
    LoadRewarded(*ads);
    ads->ShowRewardBasedVideo([&] { ++runs; });
    ASSERT_TRUE(Sim().CloseShown(AdKind::Rewarded).Succeeded());  // closed without a reward
    LoadRewarded(*ads);
    ads->ShowRewardBasedVideo();
    ASSERT_TRUE(Sim().EarnReward().Succeeded());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(Coins(), 200);
}

// Guards against handlers being added with each request: three requests with a handler each would
// pay 3 * 200 = 600 for one view.
TEST_F(AdmobAdsTest, RewardedEventsReachTheWrapperOnceAfterManyRequests) {
    AdmobAds* ads = MakeAdmob();
    for (int i = 0; i < 3; ++i) {
        ads->RequestRewardBasedVideo();
    }
    LoadRewarded(*ads);
    ads->ShowRewardBasedVideo();
    ASSERT_TRUE(Sim().EarnReward().Succeeded());
    EXPECT_EQ(Coins(), 200);
}

// Adding 200 to INT_MAX - 100 would pass the limit by 100, and signed overflow is undefined in
// C++, so the sum has to be capped at INT_MAX.
TEST_F(AdmobAdsTest, CoinTotalStopsAtTheLargestStoredValue) {
    Prefs::SetInt(GameConstants::TotalCoins, INT_MAX - 100);
    AdmobAds* ads = MakeAdmob();
    LoadRewarded(*ads);
    ads->ShowRewardBasedVideo();
    ASSERT_TRUE(Sim().EarnReward().Succeeded());
    EXPECT_EQ(Coins(), INT_MAX);
}

TEST_F(AdmobAdsTest, EventsForADestroyedWrapperAreIgnored) {
    AdmobAds* ads = MakeAdmob();
    LoadRewarded(*ads);
    ads->ShowRewardBasedVideo();
    ads->ShowBanner();
    // Three things outlive the wrapper at this point: the video on screen, the interstitial load
    // from the start and the banner load.
    engine.DestroyImmediate(&ads->gameObject());
    LogLines();
    // The simulator accepts each of the three events, so the unchanged coins and the empty log
    // show that nothing acted on them.
    EXPECT_TRUE(Sim().EarnReward().Succeeded());
    EXPECT_TRUE(Sim().FailOldestLoad(AdKind::Interstitial, "No fill").Succeeded());
    EXPECT_TRUE(Sim().FailOldestLoad(AdKind::Banner, "No fill").Succeeded());
    EXPECT_EQ(Coins(), 0);
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(AdmobAdsTest, AutoModeDeliversLoadsFromTheFrameLoop) {
    Sim().SetManual(false);
    AdmobAds* ads = MakeAdmob();
    // A load is not delivered within the request itself, even in auto mode; frames have to pass
    // first.
    EXPECT_FALSE(ads->IsInterstitialLoaded());
    RunFrames(61);  // the default load delay is one second of real time
    EXPECT_TRUE(ads->IsInterstitialLoaded());
}

}  // namespace
}  // namespace lockhaul::testing
