#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/admob_ads.hpp"
#include "ads/video_ads_controller.hpp"
#include "platform/adnet/simulator.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul::testing {

// One engine, an empty in-memory store and the ad networks in manual mode, so that every load
// waits for the test to complete or fail it.
class AdsTest : public ::testing::Test {
protected:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    static constexpr const char* kInterstitialUnit = "unit-interstitial";
    static constexpr const char* kBannerUnit = "unit-banner";
    static constexpr const char* kRewardedUnit = "unit-rewarded";
    static constexpr const char* kTestDevice = "0123456789ABCDEF0123456789ABCDEF";

    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
        Prefs::OpenInMemory();
        Sim().Reset();
        Sim().SetManual(true);
    }

    void TearDown() override {
        Sim().Reset();
        Log::TakeRecorded();
        Log::SetEcho(true);
    }

    static adnet::Simulator& Sim() { return adnet::Simulator::Get(); }

    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.Frame(kFrameSeconds);
        }
    }

    // A primary wrapper with its configuration, started (it has made its first request).
    AdmobAds* MakeAdmob(const std::string& name = "Ads") {
        GameObject* object = engine.CreateObject(name);
        auto* ads = object->AddComponent<AdmobAds>();
        ads->interstitialAndroidID = kInterstitialUnit;
        ads->bannerAndroidID = kBannerUnit;
        ads->rewardedVideoAndroidID = kRewardedUnit;
        ads->testDeviceID = kTestDevice;
        RunFrames(1);
        return ads;
    }

    // A video wrapper with its game id, started (it has initialised the network).
    VideoAdsController* MakeVideo(const std::string& name = "VideoAds") {
        GameObject* object = engine.CreateObject(name);
        auto* video = object->AddComponent<VideoAdsController>();
        video->gameId = "1234567";
        RunFrames(1);
        return video;
    }

    static std::string InterstitialLoadLine() {
        return std::string("primary load interstitial ") + kInterstitialUnit +
               " child-directed=false";
    }
    static std::string BannerLine(const std::string& position) {
        return "primary banner " + position + " " + kBannerUnit + " test-device=" + kTestDevice +
               " child-directed=false";
    }
    static std::string RewardedLoadLine() {
        return std::string("primary load rewarded ") + kRewardedUnit;
    }

    // The log lines since the last call, each "info TEXT" or "error TEXT".
    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        for (const Log::Line& line : Log::TakeRecorded()) {
            lines.push_back((line.level == Log::Level::Info ? "info " : "error ") + line.text);
        }
        return lines;
    }

    Engine engine;
};

}  // namespace lockhaul::testing
