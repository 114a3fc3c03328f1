/*
 * Checks which ad the policy components AdsHandler and AdsHandlerNew choose at each game moment. A
 * test sets whether the primary interstitial and the video placement are ready, calls one policy
 * method and compares the simulator's record with the expected calls. The policies act through the
 * registered AdmobAds and VideoAdsController, so other tests cover banners, coin rewards and a
 * wrapper that has been destroyed. The last group covers registration: the first live copy holds
 * Instance, and a later one is logged and left out.
 */
#include "ads/ads_handler.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ads/ads_handler_new.hpp"
#include "ads/ads_test_fixture.hpp"
#include "core/game_constants.hpp"
#include "platform/adnet/ad_kind.hpp"
#include "platform/store/prefs.hpp"
#include "support/case_names.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul::testing {
namespace {

using adnet::AdKind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Both wrappers and both policy classes on one object, as the splash scene holds them.
class AdPolicyTest : public AdsTest {
protected:
    // The base set-up runs first so that the wrappers are made on a prepared fixture. Both
    // policies are attached to the AdmobAds object and are therefore destroyed along with it.
    void SetUp() override {
        AdsTest::SetUp();
        admob = MakeAdmob();
        video = MakeVideo();
        handler = admob->gameObject().AddComponent<AdsHandler>();
        handlerNew = admob->gameObject().AddComponent<AdsHandlerNew>();
    }

    // Sets what is ready now and forgets what was recorded so far.
    void Ready(bool primaryLoaded, bool videoReady) {
        // AdmobAds requests an interstitial when it starts, so one load is already waiting.
        // Completing it makes the primary ready; leaving it alone keeps the primary not ready.
        if (primaryLoaded) {
            ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Interstitial).Succeeded());
        }
        ASSERT_TRUE(Sim().SetVideoReady("video", videoReady).Succeeded());
        // Confirms that both wrappers report the wanted state, so that a wrong choice later on
        // points to the policy and not to the set-up.
        ASSERT_EQ(admob->IsInterstitialLoaded(), primaryLoaded);
        ASSERT_EQ(video->IsInterstialAvailable(), videoReady);
        Sim().TakeRecord();
        LogLines();
    }

    // Borrowed pointers: the components belong to their game objects and must not be used once
    // those are destroyed.
    AdmobAds* admob = nullptr;
    VideoAdsController* video = nullptr;
    AdsHandler* handler = nullptr;
    AdsHandlerNew* handlerNew = nullptr;
};

constexpr const char* kShowPrimary = "primary show interstitial";
constexpr const char* kShowVideo = "video show video";
constexpr const char* kRequestPrimary = "REQUEST";  // stands for the primary interstitial load

// One row of the decision table: the call to make, the two readiness flags and the exact calls
// expected, in order. An empty record means that the policy must do nothing.
struct MomentCase {
    const char* name;
    // Takes both policies so that a row can target either class through one signature.
    void (*run)(AdsHandler&, AdsHandlerNew&);
    bool primaryLoaded;
    bool videoReady;
    std::vector<std::string> record;
    friend void PrintTo(const MomentCase& c, std::ostream* os) { *os << c.name; }
};

class AdPolicyMomentTest : public AdPolicyTest, public ::testing::WithParamInterface<MomentCase> {};

TEST_P(AdPolicyMomentTest, ShowsTheFirstChoiceElseTheFallback) {
    const MomentCase& c = GetParam();
    Ready(c.primaryLoaded, c.videoReady);
    c.run(*handler, *handlerNew);
    std::vector<std::string> expected;
    for (const std::string& line : c.record) {
        // Swaps the placeholder for the real load line when the test runs. The comparison is by
        // content, because line is a std::string.
        expected.push_back(line == kRequestPrimary ? InterstitialLoadLine() : line);
    }
    // The whole record is compared, so an extra request or a second ad fails the test just as a
    // missing one does.
    EXPECT_EQ(Sim().TakeRecord(), expected);
    EXPECT_THAT(LogLines(), IsEmpty()) << "the policy logs nothing itself";
}

// This and the functions below adapt the policy methods to the signature stored in MomentCase;
// each ignores the policy it does not need.
void Complete(AdsHandler& h, AdsHandlerNew&) {
    h.showGameCompleteAd();
}
void Fail(AdsHandler& h, AdsHandlerNew&) {
    h.showGameFailAd();
}
void AdmobOnly(AdsHandler& h, AdsHandlerNew&) {
    h.AdmobOnly();
}
void AdmobAdfirst(AdsHandler&, AdsHandlerNew& n) {
    n.AdmobAdfirst();
}
// Its rows expect the primary interstitial whenever that is loaded, and otherwise a primary
// request, even when a video is ready.
void VideoFirst(AdsHandler&, AdsHandlerNew& n) {
    n.VideoFirstInterstitial();
}
// Its rows expect a show followed at once by a request for the next interstitial, and nothing at
// all when none is loaded.
void ShowAdmobInterstital(AdsHandler&, AdsHandlerNew& n) {
    n.ShowAdmobInterstital();
}

// Each row gets a fresh fixture, so readiness does not carry over. The two main moments differ in
// both order and last resort: with both ads ready, Complete shows the primary and Fail the video;
// with neither, Complete does nothing and Fail makes one primary request.
INSTANTIATE_TEST_SUITE_P(
    Moments, AdPolicyMomentTest,
    ::testing::Values(
        // Mission completed and the pause button: primary first, then video, nothing requested.
        MomentCase{"CompleteBothReady", Complete, true, true, {kShowPrimary}},
        MomentCase{"CompletePrimaryOnly", Complete, true, false, {kShowPrimary}},
        MomentCase{"CompleteVideoOnly", Complete, false, true, {kShowVideo}},
        MomentCase{"CompleteNeither", Complete, false, false, {}},
        // Mission failed and time up: video first, then primary; with neither, a request.
        MomentCase{"FailBothReady", Fail, true, true, {kShowVideo}},
        MomentCase{"FailPrimaryOnly", Fail, true, false, {kShowPrimary}},
        MomentCase{"FailVideoOnly", Fail, false, true, {kShowVideo}},
        MomentCase{"FailNeither", Fail, false, false, {kRequestPrimary}},
        // A scene load other than the main menu: primary only.
        MomentCase{"AdmobOnlyBothReady", AdmobOnly, true, true, {kShowPrimary}},
        MomentCase{"AdmobOnlyVideoOnly", AdmobOnly, false, true, {}},
        MomentCase{"AdmobOnlyNeither", AdmobOnly, false, false, {}},
        MomentCase{"AdmobAdfirstPrimary", AdmobAdfirst, true, false, {kShowPrimary}},
        MomentCase{"AdmobAdfirstVideoOnly", AdmobAdfirst, false, true, {}},
        MomentCase{"VideoFirstPrimary", VideoFirst, true, true, {kShowPrimary}},
        MomentCase{"VideoFirstVideoOnly", VideoFirst, false, true, {kRequestPrimary}},
        MomentCase{"VideoFirstNeither", VideoFirst, false, false, {kRequestPrimary}},
        MomentCase{"ShowAdmobIntersitalPrimary",
                   ShowAdmobInterstital,
                   true,
                   false,
                   {kShowPrimary, kRequestPrimary}},
        MomentCase{"ShowAdmobIntersitalVideoOnly", ShowAdmobInterstital, false, true, {}}),
    [](const ::testing::TestParamInfo<MomentCase>& param) {
        return std::string(param.param.name);
    });

TEST_F(AdPolicyTest, ShowAdmobIntersitalIsNotBoundByTheFiveAutomaticRetries) {
    // Use up the wrapper's automatic re-requests.
    while (Sim().FailOldestLoad(AdKind::Interstitial, "No fill").Succeeded()) {
    }
    ASSERT_EQ(admob->x(), 5);
    // With the automatic retries spent, a close no longer requests anything. The one load pending
    // after each close must therefore come from ShowAdmobInterstital itself.
    for (int i = 0; i < 3; ++i) {
        admob->RequestInterstitial();
        ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Interstitial).Succeeded());
        handlerNew->ShowAdmobInterstital();
        ASSERT_TRUE(Sim().CloseShown(AdKind::Interstitial).Succeeded());
        EXPECT_EQ(Sim().PendingLoads(AdKind::Interstitial), 1u) << "view " << i;
        // Empties the queue again. Otherwise the next round would complete this leftover load
        // instead of its own, and the count of 1 would be wrong.
        ASSERT_TRUE(Sim().FailOldestLoad(AdKind::Interstitial, "No fill").Succeeded());
    }
}

// All four banners are made, but RemoveBanner reaches only the newest, so a single destroy line
// follows the four requests.
TEST_F(AdPolicyTest, BannerEntryPointsGoToThePrimaryWrapper) {
    Sim().TakeRecord();
    handlerNew->ShowBanner();
    handlerNew->ShowBanneronTopMid();
    handlerNew->ShowBanneronToprRight();
    handlerNew->ShowBanneronBottomRight();
    ASSERT_EQ(Sim().PendingLoads(AdKind::Banner), 4u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Banner).Succeeded());
    }
    handlerNew->RemoveBanner();
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre(BannerLine("top-center"), BannerLine("top-center"),
                                                BannerLine("top-right"), BannerLine("bottom-right"),
                                                "primary destroy banner"));
}

class CoinsEntryTest : public AdPolicyTest, public ::testing::WithParamInterface<int> {};

// The argument ranges from -5 to 1000 while the total stays at 200, because the amount is set
// where AdmobAds handles the reward and not by the caller.
TEST_P(CoinsEntryTest, EarnedViewPaysExactly200WhateverTheCoinsArgument) {
    // No rewarded video is loaded at the start, so one must be requested and completed before the
    // entry point has anything to show.
    ASSERT_TRUE(admob->IsRewardedVideoLoaded() == false);
    admob->RequestRewardBasedVideo();
    ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Rewarded).Succeeded());
    handlerNew->GivesCoinsRewardVideoAd(GetParam());
    ASSERT_TRUE(Sim().EarnReward().Succeeded());
    EXPECT_EQ(Prefs::GetInt(GameConstants::TotalCoins, 0), 200);
}

// IntCaseName supplies the test name suffix, which has to be valid for -5 as well: GoogleTest
// names cannot contain a minus sign.
INSTANTIATE_TEST_SUITE_P(Amounts, CoinsEntryTest, ::testing::Values(0, 50, 200, 1000, -5),
                         testing::IntCaseName);

// ShowRewardBasedVideo logs and requests a video when none is loaded. Neither happens here, so
// these entry points must stop before reaching it.
TEST_F(AdPolicyTest, CoinEntryPointsWithNothingLoadedDoNothingAtAll) {
    Sim().TakeRecord();
    LogLines();
    handlerNew->GivesCoinsRewardVideoAd(100);
    handlerNew->rewardedAdmobbinterstitialad();
    EXPECT_THAT(Sim().TakeRecord(), IsEmpty()) << "no request";
    EXPECT_THAT(LogLines(), IsEmpty()) << "no log line";
}

TEST_F(AdPolicyTest, RewardedInterstitialEntryShowsALoadedRewardedVideo) {
    admob->RequestRewardBasedVideo();
    ASSERT_TRUE(Sim().CompleteOldestLoad(AdKind::Rewarded).Succeeded());
    Sim().TakeRecord();
    handlerNew->rewardedAdmobbinterstitialad();
    EXPECT_THAT(Sim().TakeRecord(), ElementsAre("primary show rewarded"));
}

TEST_F(AdPolicyTest, MissingWrapperSkipsTheAdWithAnErrorLine) {
    // The primary wrapper is still alive, but showGameFailAd gives up without the video wrapper
    // and does not fall back to the primary.
    engine.DestroyImmediate(&video->gameObject());
    Sim().TakeRecord();
    Log::TakeRecorded();
    handler->showGameFailAd();
    EXPECT_THAT(Sim().TakeRecord(), IsEmpty()) << "without the video wrapper nothing is chosen";
    // The handler sits on this object and is destroyed with it, so the second case needs a new
    // AdsHandler on an object of its own.
    engine.DestroyImmediate(&admob->gameObject());
    GameObject* object = engine.CreateObject("Policy");
    auto* lone = object->AddComponent<AdsHandler>();
    lone->AdmobOnly();
    std::vector<std::string> errors;
    // The log is not drained between the two cases, so both messages are collected here in the
    // order they were written.
    for (const Log::Line& line : Log::TakeRecorded()) {
        errors.push_back(line.text);
    }
    EXPECT_THAT(
        errors,
        ElementsAre("AdsHandler: no VideoAdsController is registered; showGameFailAd skipped",
                    "AdsHandler: no AdmobAds is registered; AdmobOnly skipped"));
}

// ---- registration -------------------------------------------------------------------------

using AdPolicyRegistrationTest = AdsTest;

// Uses the plain fixture, because AdPolicyTest would already have registered both policies. The
// classes have separate Instance slots: A and B do not clash, while C and D are each the second of
// their kind.
TEST_F(AdPolicyRegistrationTest, SecondLivePolicyLogsAndStaysUnregistered) {
    auto* first = engine.CreateObject("A")->AddComponent<AdsHandler>();
    auto* firstNew = engine.CreateObject("B")->AddComponent<AdsHandlerNew>();
    EXPECT_THAT(LogLines(), IsEmpty());
    engine.CreateObject("C")->AddComponent<AdsHandler>();
    EXPECT_THAT(LogLines(), ElementsAre("error Already Instance defined"));
    engine.CreateObject("D")->AddComponent<AdsHandlerNew>();
    EXPECT_THAT(LogLines(), ElementsAre("error Already Instance defined"));
    EXPECT_EQ(AdsHandler::Instance.Get(), first);
    EXPECT_EQ(AdsHandlerNew::Instance.Get(), firstNew);
}

TEST_F(AdPolicyRegistrationTest, OnlyTheRegisteredAdsHandlerNewSurvivesSceneChanges) {
    TempAssets assets;
    assets.Write("scenes/Next.json", R"({"objects": []})");
    // The references are taken before the scene change, so that they can report afterwards which
    // components were destroyed.
    Ref<AdsHandlerNew> first(engine.CreateObject("A")->AddComponent<AdsHandlerNew>());
    Ref<AdsHandlerNew> second(engine.CreateObject("B")->AddComponent<AdsHandlerNew>());
    Ref<AdsHandler> policy(engine.CreateObject("C")->AddComponent<AdsHandler>());
    ASSERT_TRUE(engine.LoadScene("Next"));
    EXPECT_TRUE(first);
    EXPECT_FALSE(second) << "an unregistered copy ends with its scene";
    EXPECT_FALSE(policy) << "AdsHandler is not kept by itself";
    // Instance reads as empty once its component is destroyed, without the test having to reset
    // it.
    EXPECT_FALSE(AdsHandler::Instance);

    // Its scene object gone, the old instance counts as absent: a new one registers quietly.
    LogLines();
    auto* next = engine.CreateObject("D")->AddComponent<AdsHandler>();
    EXPECT_EQ(AdsHandler::Instance.Get(), next);
    EXPECT_THAT(LogLines(), IsEmpty());
}

}  // namespace
}  // namespace lockhaul::testing
