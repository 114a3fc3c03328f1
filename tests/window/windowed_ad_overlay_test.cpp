/*
 * Tests how the overlay turns the ads held by the simulator into buttons, strips and answers to
 * presses. Most tests put an ad on screen through its own ad class, build an overlay, play frames
 * if the ad is a video, then press the centre of a button found by its action and check the ad's
 * callbacks. The ad state lives outside the overlay: one built after the ad is shown still finds
 * it, and `Covering` needs no object. Interstitials, rewarded videos and banners need their load
 * completed by the test first, while placements are marked ready instead.
 */
#include "platform/app/windowed_ad_overlay.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/adnet/adnet_test_fixture.hpp"
#include "platform/adnet/banner_view.hpp"
#include "platform/adnet/interstitial_ad.hpp"
#include "platform/adnet/reward_based_video_ad.hpp"
#include "platform/adnet/video_network.hpp"

namespace lockhaul::adnet {
namespace {

// At this size a banner strip measures 320 by 50, so the press coordinates below can be read
// straight against the strip table.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class WindowAdOverlayTest : public AdNetTest {
protected:
    void SetUp() override {
        // The base set-up runs first, because the next line already uses the simulator.
        AdNetTest::SetUp();
        Sim().SetManual(true);
    }

    // Returns a copy of the first button with that action, or nullopt if none is offered now. The
    // copy does not follow later changes, so look again after playing on if the buttons may
    // differ.
    static std::optional<WindowedAdOverlay::Button> Find(const WindowedAdOverlay& overlay,
                                                         WindowedAdOverlay::Action action) {
        for (const auto& button : overlay.Buttons(kWidth, kHeight)) {
            if (button.action == action) {
                return button;
            }
        }
        return std::nullopt;
    }
    // Runs the creative for `seconds` in 60 Hz frames, as the window does.
    static void Play(WindowedAdOverlay& overlay, double seconds) {
        // Adding 0.5 rounds to the nearest frame instead of cutting a fraction off: 1.1 s gives 66
        // frames. Zero or negative seconds play nothing.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            overlay.Advance(kFrameSeconds);
        }
    }
    static Vec2 Centre(const WindowedAdOverlay::Button& button) { return button.rect.center(); }
};

TEST_F(WindowAdOverlayTest, NothingOnScreenTakesNoPress) {
    WindowedAdOverlay overlay;
    EXPECT_FALSE(WindowedAdOverlay::Covering());
    EXPECT_TRUE(overlay.Buttons(kWidth, kHeight).empty());
    // False means the overlay did not take the press, which leaves it to the game.
    EXPECT_FALSE(overlay.Press({500, 500}, kWidth, kHeight));
}

TEST_F(WindowAdOverlayTest, InterstitialClosesFromItsCloseButtonOnly) {
    auto ad = InterstitialAd::Create("unit-i");
    int closed = 0;
    ad->OnAdClosed.Subscribe([&] { ++closed; });
    ad->LoadAd(AdRequest::Builder().Build());
    // In manual mode the test decides when a load finishes, so this has to come before `Show`.
    Sim().CompleteOldestLoad(AdKind::Interstitial);
    ad->Show();
    WindowedAdOverlay overlay;
    ASSERT_TRUE(WindowedAdOverlay::Covering());
    const auto close = Find(overlay, WindowedAdOverlay::Action::Close);
    // Stops the test here if there is no button, since `close` is dereferenced below.
    ASSERT_TRUE(close);
    // A press elsewhere is the ad's (the game behind gets nothing), and closes nothing.
    EXPECT_TRUE(overlay.Press({960, 540}, kWidth, kHeight));
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(overlay.Press(Centre(*close), kWidth, kHeight));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(WindowedAdOverlay::Covering());
}

TEST_F(WindowAdOverlayTest, RewardedVideoCountsDownPaysThenOffersClose) {
    auto video = RewardBasedVideoAd::Instance();
    std::vector<double> rewards;
    int closed = 0;
    video->OnAdRewarded.Subscribe([&](std::string, double amount) { rewards.push_back(amount); });
    video->OnAdClosed.Subscribe([&] { ++closed; });
    video->LoadAd(AdRequest::Builder().Build(), "unit-r");
    Sim().CompleteOldestLoad(AdKind::Rewarded);
    video->Show();
    WindowedAdOverlay overlay;
    const double length = Sim().Screen().fullScreen.at(0).lengthSeconds;
    // Keeps `length - 1` positive, so the first stretch really plays and ends inside the video.
    ASSERT_GT(length, 1.0);

    Play(overlay, length - 1);
    EXPECT_TRUE(rewards.empty());
    EXPECT_FALSE(Find(overlay, WindowedAdOverlay::Action::Close)) << "no close while it runs";
    ASSERT_TRUE(Find(overlay, WindowedAdOverlay::Action::Skip));
    // Ends 0.1 s, or six frames, past the video's end, so rounding to whole frames cannot leave it
    // just short.
    Play(overlay, 1.1);
    // Comparing the whole vector checks both the amount and that it was paid exactly once.
    EXPECT_EQ(rewards, std::vector<double>{7.0});
    EXPECT_FALSE(Find(overlay, WindowedAdOverlay::Action::Skip));
    const auto close = Find(overlay, WindowedAdOverlay::Action::Close);
    ASSERT_TRUE(close);
    // The close button found before these three seconds is pressed after them, so it must also
    // stay where it was.
    Play(overlay, 3);
    EXPECT_EQ(rewards.size(), 1u) << "paid once per view";
    overlay.Press(Centre(*close), kWidth, kHeight);
    EXPECT_EQ(closed, 1);
}

TEST_F(WindowAdOverlayTest, SkippingARewardedVideoClosesItUnpaid) {
    auto video = RewardBasedVideoAd::Instance();
    int rewards = 0, closed = 0;
    video->OnAdRewarded.Subscribe([&](std::string, double) { ++rewards; });
    video->OnAdClosed.Subscribe([&] { ++closed; });
    video->LoadAd(AdRequest::Builder().Build(), "unit-r");
    Sim().CompleteOldestLoad(AdKind::Rewarded);
    video->Show();
    WindowedAdOverlay overlay;
    // One second is enough for a rewarded video to offer its skip, whereas a placement still shows
    // no button then.
    Play(overlay, 1);
    overlay.Press(Centre(*Find(overlay, WindowedAdOverlay::Action::Skip)), kWidth, kHeight);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rewards, 0);
}

TEST_F(WindowAdOverlayTest, VideoPlacementSkipsAfterAWhileAndFinishesAtItsEnd) {
    struct Case {
        // Seconds played in all before the press; must be over 1, as the first second is played
        // separately.
        double watched;
        WindowedAdOverlay::Action pressed;
        ShowResult result;
    };
    const Case cases[] = {
        {WindowedAdOverlay::kVideoSkipAfterSeconds + 0.2, WindowedAdOverlay::Action::Skip,
         ShowResult::Skipped},
        {30.5, WindowedAdOverlay::Action::Close, ShowResult::Finished},
    };
    AdNetConfig config = Sim().Config();
    // At 30 s the fixed skip delay applies rather than the half-way rule for short videos, and
    // 30.5 s of watching runs past the end.
    config.placements["video"].lengthSeconds = 30;
    Sim().SetConfig(config);
    VideoNetwork::Initialize("game", true);
    for (const Case& c : cases) {
        Sim().SetVideoReady("video", true);
        auto content = VideoNetwork::GetPlacementContent("video");
        ASSERT_TRUE(content);
        // Starts empty in each pass, so a callback that never came fails the comparison instead of
        // matching an old result.
        std::optional<ShowResult> finished;
        VideoNetwork::Show(*content, [&](ShowResult result) { finished = result; });
        WindowedAdOverlay overlay;
        Play(overlay, 1);
        EXPECT_TRUE(overlay.Buttons(kWidth, kHeight).empty()) << "no skip in the first seconds";
        Play(overlay, c.watched - 1);
        const auto button = Find(overlay, c.pressed);
        ASSERT_TRUE(button) << c.watched;
        overlay.Press(Centre(*button), kWidth, kHeight);
        // Gives the simulator a turn without moving time on, before the result is read.
        Sim().Tick(0);
        EXPECT_EQ(finished, c.result) << c.watched;
        EXPECT_FALSE(WindowedAdOverlay::Covering());
    }
}

TEST_F(WindowAdOverlayTest, AShortVideoCanBeSkippedHalfWay) {
    VideoNetwork::Initialize("game", true);
    Sim().SetVideoReady("video", true);
    const double length = Sim().Config().placements.at("video").lengthSeconds;
    // Half the length must come before the fixed delay, or the skip button would not be showing
    // the half-way rule.
    ASSERT_LT(length, 2 * WindowedAdOverlay::kVideoSkipAfterSeconds);
    std::optional<ShowResult> finished;
    VideoNetwork::Show(*VideoNetwork::GetPlacementContent("video"),
                       [&](ShowResult result) { finished = result; });
    WindowedAdOverlay overlay;
    // Looks 0.1 s before the middle and then 0.1 s after it, so the button has to appear between
    // the two.
    Play(overlay, length * 0.5 - 0.1);
    EXPECT_FALSE(Find(overlay, WindowedAdOverlay::Action::Skip));
    Play(overlay, 0.2);
    ASSERT_TRUE(Find(overlay, WindowedAdOverlay::Action::Skip));
}

TEST_F(WindowAdOverlayTest, BannersAreStripsAtTheirPositionsScaledWithTheScreen) {
    struct Case {
        AdPosition position;
        int width, height;
        UiRect strip;
    };
    // The strip is 320 by 50 at 1080 lines and scales with the screen. At 3840 by 2160 it doubles
    // to 640 by 100, so bottom centre is x = (3840 - 640) / 2 = 1600 and y = 2160 - 100 = 2060.
    const Case cases[] = {
        {AdPosition::TopCenter, 1920, 1080, {800, 0, 320, 50}},
        {AdPosition::TopLeft, 1920, 1080, {0, 0, 320, 50}},
        {AdPosition::BottomRight, 1920, 1080, {1600, 1030, 320, 50}},
        {AdPosition::Center, 1920, 1080, {800, 515, 320, 50}},
        {AdPosition::BottomCenter, 3840, 2160, {1600, 2060, 640, 100}},
        {AdPosition::TopRight, 960, 540, {800, 0, 160, 25}},
    };
    for (const Case& c : cases) {
        DisplayedBanner banner;
        banner.position = c.position;
        EXPECT_EQ(WindowedAdOverlay::BannerRect(banner, c.width, c.height), c.strip)
            << AdPositionName(c.position) << " " << c.width;
    }
}

TEST_F(WindowAdOverlayTest, APressOnABannerIsTheBannersAlone) {
    auto banner = BannerView::Create("unit-b", AdSize::Banner(), AdPosition::BottomCenter);
    banner->LoadAd(AdRequest::Builder().Build());
    Sim().CompleteOldestLoad(AdKind::Banner);
    ASSERT_EQ(Sim().Screen().banners.size(), 1u);
    WindowedAdOverlay overlay;
    // Unlike a full-screen ad, a banner does not cover the game, so presses outside its strip
    // still go through.
    EXPECT_FALSE(WindowedAdOverlay::Covering());
    // The strip spans y 1030 to 1080 here: 1060 falls inside it, and 1000 lies 30 above.
    EXPECT_TRUE(overlay.Press({960, 1060}, kWidth, kHeight));
    EXPECT_FALSE(overlay.Press({960, 1000}, kWidth, kHeight));
}

}  // namespace
}  // namespace lockhaul::adnet
