/*
 * Parameterised checks that five ad types are registered under the expected type, field and
 * operation names. Each RegisteredType row carries a type name, its field names, its operation
 * names and a flag, and the single test body hands the whole row to ExpectRegistered. The rows
 * share no state, so a failure points at one type.
 */
#include <gtest/gtest.h>

#include "support/registered_type.hpp"

namespace lockhaul {
namespace {

// Scene files and the automation driver reach the ad classes only by these names.
using testing::RegisteredType;

// Inside lockhaul, plain testing:: finds the project's own lockhaul::testing, so GoogleTest's
// names need the leading :: here and below.
class AdsRegistryTest : public ::testing::TestWithParam<RegisteredType> {};

TEST_P(AdsRegistryTest, TypeIsRegisteredWithItsFieldsAndOperations) {
    testing::ExpectRegistered(GetParam());
}

// Names are listed exactly as registered, uneven spelling and capitals included, so a renamed
// member needs its row changed too. An empty list stands for a type with no expected fields.
INSTANTIATE_TEST_SUITE_P(
    Types, AdsRegistryTest,
    ::testing::Values(
        RegisteredType{
            "AdmobAds",
            {"interstitialAndroidID", "bannerAndroidID", "rewardedVideoAndroidID",
             "interstitialIosID", "bannerIosID", "rewardedVideoIosID", "testDeviceID"},
            {"RequestInterstitial", "IsInterstitialLoaded", "ShowInterstitial", "ShowBanner",
             "ShowBanneronTop", "ShowBanneronTopRight", "ShowBanneronBottomRight", "RemoveBanner",
             "ShowHiddenBanner", "RequestRewardBasedVideo", "IsRewardedVideoLoaded",
             "ShowRewardBasedVideo", "HandleInterstitialFailedToLoad", "HandleInterstitialClosed",
             "HandleBannerFailedToLoad", "HandleBannerClosed", "HandleRewardBasedVideoRewarded",
             "HandleRewardBasedVideoClosed"},
            true},
        RegisteredType{
            "VideoAdsController",
            {"gameId", "interstitialPlacementId", "rewardedVideoPlacementId", "isTestMode"},
            {"IsInterstialAvailable", "ShowInterstitial", "ShowVideoRewardedAd", "AdFinished"},
            true},
        RegisteredType{"VideoAdsShim", {}, {"showVideoAd", "showVideoRewardedAd"}, false},
        RegisteredType{
            "AdsHandler", {}, {"showGameCompleteAd", "showGameFailAd", "AdmobOnly"}, true},
        RegisteredType{
            "AdsHandlerNew",
            {},
            {"ShowBanner", "ShowBanneronTopMid", "ShowBanneronToprRight", "ShowBanneronBottomRight",
             "RemoveBanner", "GivesCoinsRewardVideoAd", "rewardedAdmobbinterstitialad",
             "ShowAdmobInterstital", "VideoFirstInterstitial", "AdmobAdfirst"},
            true}),
    testing::RegisteredTypeName);

}  // namespace
}  // namespace lockhaul
