#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/registry.hpp"

namespace lockhaul {
namespace {

// Scene files and the automation driver reach the ad classes only by these names.
struct RegisteredType {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> operations;
    bool hasInstance;
};

class AdsRegistryTest : public ::testing::TestWithParam<RegisteredType> {};

TEST_P(AdsRegistryTest, TypeIsRegisteredWithItsFieldsAndOperations) {
    const RegisteredType& expected = GetParam();
    const TypeInfo* info = Registry::Find(expected.name);
    ASSERT_NE(info, nullptr) << expected.name;
    ASSERT_TRUE(info->create) << "a component scene files can create";
    for (const std::string& field : expected.fields) {
        EXPECT_NE(info->FindField(field), nullptr) << expected.name << "." << field;
    }
    for (const std::string& operation : expected.operations) {
        EXPECT_NE(info->FindOperation(operation), nullptr) << expected.name << "." << operation;
    }
    EXPECT_EQ(static_cast<bool>(info->instance), expected.hasInstance);
}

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
    [](const ::testing::TestParamInfo<RegisteredType>& param) {
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace lockhaul
