/*
 * Follows an interstitial through its life: requested, loaded or failed, shown, closed. LoadAd
 * only queues a request; the simulator settles it later, either when enough frames have run in
 * auto mode or on a command in manual mode. Show works only on a loaded ad and uses it up, and
 * closing it through the simulator raises the closed event. Tests that need exact control set
 * manual mode before the load, while the others rely on frame counts or on no frame having run.
 */
#include "platform/adnet/interstitial_ad.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/adnet/adnet_test_fixture.hpp"

namespace lockhaul::adnet {
namespace {

class AdNetInterstitialTest : public AdNetTest {
protected:
    // The explicit false tag is what puts "child-directed=false" at the end of the recorded load
    // line.
    static AdRequest Request() {
        return AdRequest::Builder().TagForChildDirectedTreatment(false).Build();
    }
};

TEST_F(AdNetInterstitialTest, ManualModeHoldsTheLoadUntilCompleted) {
    Sim().SetManual(true);
    auto ad = InterstitialAd::Create("unit-i");
    ad->LoadAd(Request());
    // 600 frames are ten seconds at 60 frames a second, far beyond the longest delay tried in this
    // file, so a load that ignored manual mode would show up here.
    RunFrames(600);
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_EQ(Sim().PendingLoads(AdKind::Interstitial), 1u);
    EXPECT_TRUE(Sim().CompleteOldestLoad(AdKind::Interstitial).Succeeded());
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(Sim().CompleteOldestLoad(AdKind::Interstitial).error, "nothing waiting");
}

TEST_F(AdNetInterstitialTest, AutoModeLoadsOnTheFrameItsDelayIsReached) {
    struct Case {
        double delaySeconds;
        int frames;
    };
    // Frames are delay times 60, so 0.5 s gives 30 and 1.0 s gives 60. A delay of 0 still takes
    // one frame, because a load must not finish inside LoadAd.
    for (Case c : {Case{0.0, 1}, Case{0.5, 30}, Case{1.0, 60}}) {
        AdNetConfig config = Sim().Config();
        config.interstitial.loadDelaySeconds = c.delaySeconds;
        Sim().SetConfig(config);
        auto ad = InterstitialAd::Create("unit-i");
        ad->LoadAd(Request());
        EXPECT_FALSE(ad->IsLoaded()) << "loaded inside LoadAd, delay " << c.delaySeconds;
        // Runs 0, 29 or 59 frames, stopping one short of the delay, so that the single frame below
        // is the one that must complete the load.
        RunFrames(c.frames - 1);
        EXPECT_FALSE(ad->IsLoaded()) << "one frame early, delay " << c.delaySeconds;
        RunFrames(1);
        EXPECT_TRUE(ad->IsLoaded()) << "delay " << c.delaySeconds;
    }
}

TEST_F(AdNetInterstitialTest, NoFillRaisesTheConfiguredMessageOncePerSubscriber) {
    AdNetConfig config = Sim().Config();
    // A fill of 0 means no request gets an ad, so the failure is certain and does not depend on
    // the seed.
    config.interstitial.fill = 0.0;
    config.interstitial.failureMessage = "Network error";
    Sim().SetConfig(config);
    auto ad = InterstitialAd::Create("unit-i");
    std::vector<std::string> first;
    std::vector<std::string> second;
    ad->OnAdFailedToLoad.Subscribe([&](std::string message) { first.push_back(message); });
    ad->OnAdFailedToLoad.Subscribe([&](std::string message) { second.push_back(message); });
    ad->LoadAd(Request());
    // Runs well past the load delay, so a failure that was repeated or retried would add a second
    // message to the lists.
    RunFrames(120);
    EXPECT_EQ(first, std::vector<std::string>{"Network error"});
    EXPECT_EQ(second, std::vector<std::string>{"Network error"});
    EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(AdNetInterstitialTest, ForcedFailureCarriesTheGivenMessage) {
    Sim().SetManual(true);
    auto ad = InterstitialAd::Create("unit-i");
    std::vector<std::string> messages;
    ad->OnAdFailedToLoad.Subscribe([&](std::string message) { messages.push_back(message); });
    ad->LoadAd(Request());
    EXPECT_TRUE(Sim().FailOldestLoad(AdKind::Interstitial, "Timeout 3").Succeeded());
    EXPECT_EQ(messages, std::vector<std::string>{"Timeout 3"});
    // The failed load has left the queue, so a second command has nothing to fail.
    EXPECT_EQ(Sim().FailOldestLoad(AdKind::Interstitial, "again").error, "nothing waiting");
}

TEST_F(AdNetInterstitialTest, ShowPutsItOnScreenAndCloseRaisesClosedOnce) {
    Sim().SetManual(true);
    auto ad = InterstitialAd::Create("unit-i");
    int closed = 0;
    ad->OnAdClosed.Subscribe([&] { ++closed; });
    ad->LoadAd(Request());
    Sim().CompleteOldestLoad(AdKind::Interstitial);
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded()) << "a shown interstitial is used up";
    ScreenView screen = Sim().Screen();
    ASSERT_EQ(screen.fullScreen.size(), 1u);
    EXPECT_EQ(screen.fullScreen[0].kind, ScreenAdKind::Interstitial);
    EXPECT_EQ(screen.fullScreen[0].source, "unit-i");
    // Showing must not raise the closed event; only the close command below does.
    EXPECT_EQ(closed, 0);

    EXPECT_TRUE(Sim().CloseShown(AdKind::Interstitial).Succeeded());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(Sim().Screen().fullScreen.empty());
    // The first close took the ad off the screen, so this one reports an error and must not raise
    // the event again.
    EXPECT_EQ(Sim().CloseShown(AdKind::Interstitial).error, "nothing on screen");
    EXPECT_EQ(closed, 1);
}

TEST_F(AdNetInterstitialTest, ShowWithoutALoadedAdDoesNothing) {
    auto ad = InterstitialAd::Create("unit-i");
    // Tried once before any load and again while the load is pending, as no frame runs in between.
    // Neither call may reach the screen or leave a show line in the record, which holds just the
    // load.
    ad->Show();
    ad->LoadAd(Request());
    ad->Show();
    EXPECT_TRUE(Sim().Screen().fullScreen.empty());
    EXPECT_EQ(Sim().TakeRecord(),
              std::vector<std::string>{"primary load interstitial unit-i child-directed=false"});
}

TEST_F(AdNetInterstitialTest, ADroppedHandleStillRaisesItsEvents) {
    Sim().SetManual(true);
    std::vector<std::string> messages;
    int closed = 0;
    {
        // The handle goes out of scope with its load still pending. The event can arrive
        // afterwards only if the ad is kept alive elsewhere until the load is settled.
        auto ad = InterstitialAd::Create("old");
        ad->OnAdFailedToLoad.Subscribe([&](std::string message) { messages.push_back(message); });
        ad->LoadAd(Request());
    }
    Sim().FailOldestLoad(AdKind::Interstitial, "late");
    EXPECT_EQ(messages, std::vector<std::string>{"late"});

    {
        // The same rule for an ad on screen: its subscribers must still be reachable when it is
        // closed after the handle is gone.
        auto ad = InterstitialAd::Create("shown");
        ad->OnAdClosed.Subscribe([&] { ++closed; });
        ad->LoadAd(Request());
        Sim().CompleteOldestLoad(AdKind::Interstitial);
        ad->Show();
    }
    Sim().CloseShown(AdKind::Interstitial);
    EXPECT_EQ(closed, 1);
}

TEST_F(AdNetInterstitialTest, ASecondLoadJoinsThePendingOneButIsRecorded) {
    Sim().SetManual(true);
    auto ad = InterstitialAd::Create("unit-i");
    ad->LoadAd(Request());
    // While a load is pending, a second request adds no new one, so a single completion serves
    // both.
    ad->LoadAd(Request());
    EXPECT_EQ(Sim().PendingLoads(AdKind::Interstitial), 1u);
    Sim().CompleteOldestLoad(AdKind::Interstitial);
    ad->LoadAd(Request());
    EXPECT_EQ(Sim().PendingLoads(AdKind::Interstitial), 0u) << "a loaded ad stays loaded";
    EXPECT_TRUE(ad->IsLoaded());
    // All three LoadAd calls are recorded, including the one that joined the pending load and the
    // one made when the ad was already loaded.
    EXPECT_EQ(Sim().TakeRecord().size(), 3u);
}

TEST_F(AdNetInterstitialTest, OldestLoadCompletesFirst) {
    Sim().SetManual(true);
    auto first = InterstitialAd::Create("first");
    auto second = InterstitialAd::Create("second");
    first->LoadAd(Request());
    second->LoadAd(Request());
    // Completes one load only. It must be the one requested first, which leaves the second ad
    // waiting.
    Sim().CompleteOldestLoad(AdKind::Interstitial);
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_FALSE(second->IsLoaded());
}

}  // namespace
}  // namespace lockhaul::adnet
