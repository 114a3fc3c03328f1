/*
 * Follows banners from request to removal, with the simulator playing the ad network. A test
 * creates a view and calls LoadAd, which leaves a pending load; the simulator then completes or
 * fails the oldest one, and the result is read from the simulated screen, the view's events or the
 * request record. The fixture switches manual mode on, so loads wait for a command, and the one
 * test about delays switches it off again. All views share the one simulator, so the order of
 * loads and completions decides which banner a command reaches.
 */
#include "platform/adnet/banner_view.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/adnet/adnet_test_fixture.hpp"

namespace lockhaul::adnet {
namespace {

class AdNetBannerTest : public AdNetTest {
protected:
    // Manual mode is set after the base set-up so that it holds when the test body starts.
    void SetUp() override {
        AdNetTest::SetUp();
        Sim().SetManual(true);
    }

    // Completes the oldest waiting banner load, which is the new banner's own only if no other
    // banner load is pending. Call it with none outstanding, or the returned view may still be
    // loading.
    static std::shared_ptr<BannerView> LoadedBanner(AdPosition position,
                                                    const std::string& unit = "unit-b") {
        auto banner = BannerView::Create(unit, AdSize::Banner(), position);
        banner->LoadAd(AdRequest::Builder().Build());
        Sim().CompleteOldestLoad(AdKind::Banner);
        return banner;
    }

    // Keeps the order in which the simulated screen lists its banners, so comparing the result
    // checks order as well as content.
    static std::vector<AdPosition> DisplayedPositions() {
        std::vector<AdPosition> positions;
        for (const DisplayedBanner& banner : Sim().Screen().banners) {
            positions.push_back(banner.position);
        }
        return positions;
    }
};

TEST_F(AdNetBannerTest, DisplayedOnceLoadedWithoutAFurtherCall) {
    auto banner = BannerView::Create("unit-b", AdSize::Banner(), AdPosition::TopRight);
    banner->LoadAd(AdRequest::Builder().Build());
    EXPECT_TRUE(Sim().Screen().banners.empty());
    Sim().CompleteOldestLoad(AdKind::Banner);
    ScreenView screen = Sim().Screen();
    // An ASSERT rather than an EXPECT, because the next lines index element 0 and must not run on
    // an empty list.
    ASSERT_EQ(screen.banners.size(), 1u);
    EXPECT_EQ(screen.banners[0].unitId, "unit-b");
    EXPECT_EQ(screen.banners[0].position, AdPosition::TopRight);
    // The parentheses are needed: the preprocessor would otherwise split the macro argument at the
    // comma inside the braces.
    EXPECT_EQ(screen.banners[0].size, (AdSize{320, 50}));
    EXPECT_TRUE(banner->IsDisplayed());
}

TEST_F(AdNetBannerTest, AutoModeDisplaysAfterTheBannerDelay) {
    Sim().SetManual(false);
    auto banner = BannerView::Create("unit-b", AdSize::Banner(), AdPosition::TopCenter);
    banner->LoadAd(AdRequest::Builder().Build());
    // The default banner delay is 30 frames: after 29 the banner is still absent, and the 30th
    // brings it up without a Show call.
    RunFrames(29);
    EXPECT_FALSE(banner->IsDisplayed());
    RunFrames(1);
    EXPECT_TRUE(banner->IsDisplayed());
}

TEST_F(AdNetBannerTest, DestroyRemovesItForGood) {
    auto banner = LoadedBanner(AdPosition::TopCenter);
    banner->Destroy();
    EXPECT_TRUE(Sim().Screen().banners.empty());
    // A destroyed view is still a valid object, so later calls must be tolerated. Show, LoadAd and
    // a second Destroy must neither bring the banner back nor queue a load, which the pending
    // count of 0 confirms.
    banner->Show();
    banner->LoadAd(AdRequest::Builder().Build());
    banner->Destroy();
    EXPECT_TRUE(Sim().Screen().banners.empty());
    EXPECT_FALSE(banner->IsDisplayed());
    EXPECT_EQ(Sim().PendingLoads(AdKind::Banner), 0u);
    // With no banner displayed the close command reports an error instead of raising an event.
    EXPECT_EQ(Sim().CloseShown(AdKind::Banner).error, "nothing on screen");
}

TEST_F(AdNetBannerTest, DestroyWhileLoadingDropsTheLoadAndItsEvents) {
    auto banner = BannerView::Create("unit-b", AdSize::Banner(), AdPosition::TopCenter);
    int failures = 0;
    banner->OnAdFailedToLoad.Subscribe([&](std::string) { ++failures; });
    banner->LoadAd(AdRequest::Builder().Build());
    banner->Destroy();
    // Destroy has withdrawn the pending load, so the fail command finds nothing to act on and the
    // subscriber above is never called.
    EXPECT_EQ(Sim().FailOldestLoad(AdKind::Banner, "No fill").error, "nothing waiting");
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(Sim().Screen().banners.empty());
}

TEST_F(AdNetBannerTest, OlderBannersStayWhenTheNewestIsDestroyed) {
    auto top = LoadedBanner(AdPosition::TopCenter);
    auto bottomRight = LoadedBanner(AdPosition::BottomRight);
    EXPECT_EQ(DisplayedPositions(),
              (std::vector<AdPosition>{AdPosition::TopCenter, AdPosition::BottomRight}));
    // Destroying one view must take away only its own banner, even though both came from the same
    // unit.
    bottomRight->Destroy();
    EXPECT_EQ(DisplayedPositions(), std::vector<AdPosition>{AdPosition::TopCenter});
}

TEST_F(AdNetBannerTest, ADroppedHandleStaysDisplayed) {
    // The returned handle is discarded at the end of this statement, so the banner stays up only
    // if something other than the caller keeps it alive.
    LoadedBanner(AdPosition::TopCenter);
    EXPECT_EQ(DisplayedPositions(), std::vector<AdPosition>{AdPosition::TopCenter});
}

TEST_F(AdNetBannerTest, HideAndShowAgain) {
    auto banner = LoadedBanner(AdPosition::TopCenter);
    banner->Hide();
    EXPECT_TRUE(Sim().Screen().banners.empty());
    // Hide keeps the loaded ad, so Show brings it back without another LoadAd or completion.
    banner->Show();
    EXPECT_EQ(Sim().Screen().banners.size(), 1u);
}

TEST_F(AdNetBannerTest, FailureRaisesTheMessageAndDisplaysNothing) {
    auto banner = BannerView::Create("unit-b", AdSize::Banner(), AdPosition::BottomRight);
    std::vector<std::string> messages;
    banner->OnAdFailedToLoad.Subscribe([&](std::string message) { messages.push_back(message); });
    banner->LoadAd(AdRequest::Builder().Build());
    Sim().FailOldestLoad(AdKind::Banner, "No fill");
    EXPECT_EQ(messages, std::vector<std::string>{"No fill"});
    EXPECT_TRUE(Sim().Screen().banners.empty());
}

TEST_F(AdNetBannerTest, CloseRaisesClosedOnTheNewestDisplayedBannerWhichStays) {
    auto older = LoadedBanner(AdPosition::TopCenter);
    auto newer = LoadedBanner(AdPosition::TopRight);
    int olderClosed = 0;
    int newerClosed = 0;
    older->OnAdClosed.Subscribe([&] { ++olderClosed; });
    newer->OnAdClosed.Subscribe([&] { ++newerClosed; });
    // The command goes to the newest displayed banner only. It raises that view's closed event but
    // removes nothing, hence the two banners still on screen at the end.
    EXPECT_TRUE(Sim().CloseShown(AdKind::Banner).Succeeded());
    EXPECT_EQ(newerClosed, 1);
    EXPECT_EQ(olderClosed, 0);
    EXPECT_EQ(Sim().Screen().banners.size(), 2u);
}

TEST_F(AdNetBannerTest, ABadSizeIsAnErrorAndTheStandardSizeIsUsed) {
    // A width of 0 makes the size invalid. Create still returns a usable view, with the standard
    // size in place of the bad one, and logs a single error that names the unit.
    auto banner = BannerView::Create("unit-b", AdSize{0, 50}, AdPosition::TopCenter);
    EXPECT_EQ(banner->Size(), AdSize::Banner());
    std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("unit-b"), std::string::npos) << errors[0];
}

TEST_F(AdNetBannerTest, RecordNamesThePositionInKebabCase) {
    struct Case {
        AdPosition position;
        const char* line;
    };
    // A record line holds the position, the unit, the test device and the child-directed tag, in
    // that order.
    const Case cases[] = {
        {AdPosition::TopCenter, "primary banner top-center U test-device=D child-directed=false"},
        {AdPosition::TopRight, "primary banner top-right U test-device=D child-directed=false"},
        {AdPosition::BottomRight,
         "primary banner bottom-right U test-device=D child-directed=false"},
        {AdPosition::BottomLeft, "primary banner bottom-left U test-device=D child-directed=false"},
    };
    for (const Case& c : cases) {
        auto banner = BannerView::Create("U", AdSize::Banner(), c.position);
        banner->LoadAd(
            AdRequest::Builder().AddTestDevice("D").TagForChildDirectedTreatment(false).Build());
        // The line is written when the load is requested, since no load is completed here. Taking
        // the record also empties it, so each pass compares only its own line.
        EXPECT_EQ(Sim().TakeRecord(), std::vector<std::string>{c.line});
    }
}

}  // namespace
}  // namespace lockhaul::adnet
