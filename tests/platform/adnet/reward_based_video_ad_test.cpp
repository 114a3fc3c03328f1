/*
 * Checks the rewarded video, which callers reach through one shared instance instead of creating
 * their own. A view goes through load, completion and Show; earning the reward and closing the
 * video are then separate simulator commands, each with its own event. Because the instance is
 * shared, its loaded state and subscribers are seen by whoever asks for it, until a simulator
 * reset replaces it. The fixture uses manual mode so that loads stay pending until a test settles
 * them.
 */
#include "platform/adnet/reward_based_video_ad.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/adnet/adnet_test_fixture.hpp"

namespace lockhaul::adnet {
namespace {

class AdNetRewardedTest : public AdNetTest {
protected:
    void SetUp() override {
        AdNetTest::SetUp();
        Sim().SetManual(true);
    }

    // Takes the shared instance all the way to the screen. Callers subscribe afterwards and still
    // see the reward and closed events, since those are raised by later commands.
    static std::shared_ptr<RewardBasedVideoAd> ShownVideo() {
        auto video = RewardBasedVideoAd::Instance();
        video->LoadAd(AdRequest::Builder().Build(), "unit-r");
        Sim().CompleteOldestLoad(AdKind::Rewarded);
        video->Show();
        return video;
    }
};

TEST_F(AdNetRewardedTest, InstanceIsTheSameObjectEveryCall) {
    auto first = RewardBasedVideoAd::Instance();
    // Comparing shared pointers compares addresses, so this asks for the same object and not
    // merely an equal one.
    EXPECT_EQ(first, RewardBasedVideoAd::Instance());
    first->LoadAd(AdRequest::Builder().Build(), "unit-r");
    Sim().CompleteOldestLoad(AdKind::Rewarded);
    EXPECT_TRUE(RewardBasedVideoAd::Instance()->IsLoaded());
}

TEST_F(AdNetRewardedTest, ResetGivesAFreshObject) {
    auto before = RewardBasedVideoAd::Instance();
    before->LoadAd(AdRequest::Builder().Build(), "unit-r");
    Sim().CompleteOldestLoad(AdKind::Rewarded);
    Sim().Reset();
    // The old handle is still held here, so its object cannot be freed and its address cannot be
    // reused by the new instance. That makes the inequality meaningful.
    EXPECT_NE(RewardBasedVideoAd::Instance(), before);
    EXPECT_FALSE(RewardBasedVideoAd::Instance()->IsLoaded());
}

TEST_F(AdNetRewardedTest, EarningRaisesTheConfiguredRewardOncePerView) {
    auto video = ShownVideo();
    std::vector<std::pair<std::string, double>> rewards;
    int closed = 0;
    video->OnAdRewarded.Subscribe(
        [&](std::string type, double amount) { rewards.emplace_back(type, amount); });
    video->OnAdClosed.Subscribe([&] { ++closed; });
    EXPECT_FALSE(video->IsLoaded()) << "a shown video is used up";

    EXPECT_TRUE(Sim().EarnReward().Succeeded());
    // One view pays once: the second command is refused with its own error, and the list of
    // rewards stays at one entry.
    EXPECT_EQ(Sim().EarnReward().error, "reward already earned");
    EXPECT_EQ(rewards, (std::vector<std::pair<std::string, double>>{{"gems", 7.0}}));
    EXPECT_EQ(closed, 0);
    // Earning leaves the video on screen and only marks it. Using at() makes an empty list throw
    // instead of being read out of bounds.
    EXPECT_TRUE(Sim().Screen().fullScreen.at(0).rewardEarned);

    EXPECT_TRUE(Sim().CloseShown(AdKind::Rewarded).Succeeded());
    EXPECT_EQ(closed, 1);
    // After closing, the error changes from "reward already earned" to "nothing on screen", since
    // no view is left to pay for.
    EXPECT_EQ(Sim().EarnReward().error, "nothing on screen");
    EXPECT_EQ(rewards.size(), 1u);
}

TEST_F(AdNetRewardedTest, ClosingWithoutEarningPaysNothing) {
    auto video = ShownVideo();
    int rewards = 0;
    video->OnAdRewarded.Subscribe([&](std::string, double) { ++rewards; });
    // Closing must not imply a reward; only the earn command raises that event.
    Sim().CloseShown(AdKind::Rewarded);
    EXPECT_EQ(rewards, 0);
}

TEST_F(AdNetRewardedTest, NothingToEarnOrShowBeforeALoad) {
    auto video = RewardBasedVideoAd::Instance();
    video->Show();
    EXPECT_EQ(Sim().EarnReward().error, "nothing on screen");
    // A Show with nothing loaded is not recorded either.
    EXPECT_TRUE(Sim().TakeRecord().empty());
}

TEST_F(AdNetRewardedTest, ScreenShowsTheUnitAndLength) {
    ShownVideo();
    ScreenView screen = Sim().Screen();
    ASSERT_EQ(screen.fullScreen.size(), 1u);
    EXPECT_EQ(screen.fullScreen[0].kind, ScreenAdKind::Rewarded);
    EXPECT_EQ(screen.fullScreen[0].source, "unit-r");
    EXPECT_EQ(screen.fullScreen[0].lengthSeconds, 5.0);
}

TEST_F(AdNetRewardedTest, RequestsDuringAViewJoinOneLoad) {
    auto video = ShownVideo();
    // The reward handler and the close handler may both ask for the next video.
    video->OnAdRewarded.Subscribe(
        [&](std::string, double) { video->LoadAd(AdRequest::Builder().Build(), "unit-r"); });
    video->OnAdClosed.Subscribe([&] { video->LoadAd(AdRequest::Builder().Build(), "unit-r"); });
    // Discards the load and show lines left by ShownVideo, so the comparison below sees only
    // requests made by the handlers.
    Sim().TakeRecord();
    Sim().EarnReward();
    Sim().CloseShown(AdKind::Rewarded);
    // The first request comes while the video is still on screen and the second when it closes.
    // Both are recorded, but the second joins the load already pending, so one remains.
    EXPECT_EQ(Sim().TakeRecord(), (std::vector<std::string>{"primary load rewarded unit-r",
                                                            "primary load rewarded unit-r"}));
    EXPECT_EQ(Sim().PendingLoads(AdKind::Rewarded), 1u);
}

TEST_F(AdNetRewardedTest, AFailedLoadLeavesItUnloadedAndCanBeRetried) {
    auto video = RewardBasedVideoAd::Instance();
    video->LoadAd(AdRequest::Builder().Build(), "unit-r");
    EXPECT_TRUE(Sim().FailOldestLoad(AdKind::Rewarded, "No fill").Succeeded());
    EXPECT_FALSE(video->IsLoaded());
    video->LoadAd(AdRequest::Builder().Build(), "unit-r");
    // A failure must clear the pending state, or this second request would be swallowed and the
    // count would be 0.
    EXPECT_EQ(Sim().PendingLoads(AdKind::Rewarded), 1u);
}

TEST_F(AdNetRewardedTest, AutoModeNoFillNeverLoads) {
    Sim().SetManual(false);
    AdNetConfig config = Sim().Config();
    config.rewarded.fill = 0.0;
    Sim().SetConfig(config);
    auto video = RewardBasedVideoAd::Instance();
    video->LoadAd(AdRequest::Builder().Build(), "unit-r");
    // The load is settled as a failure and not tried again: long after the delay nothing is loaded
    // and nothing is pending.
    RunFrames(600);
    EXPECT_FALSE(video->IsLoaded());
    EXPECT_EQ(Sim().PendingLoads(AdKind::Rewarded), 0u);
}

}  // namespace
}  // namespace lockhaul::adnet
