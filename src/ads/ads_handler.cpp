#include "ads/ads_handler.hpp"

#include <stdexcept>

#include "ads/admob_ads.hpp"
#include "ads/video_ads_controller.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

void AdsHandler::Awake() {
    if (Instance) {
        Log::Error("Already Instance defined");
        return;
    }
    Instance = this;
}

AdmobAds& AdsHandler::Primary() {
    AdmobAds* ads = AdmobAds::Instance.Get();
    if (!ads) {
        throw std::runtime_error("no AdmobAds instance is registered");
    }
    return *ads;
}

VideoAdsController& AdsHandler::Video() {
    VideoAdsController* video = VideoAdsController::Instance.Get();
    if (!video) {
        throw std::runtime_error("no VideoAdsController instance is registered");
    }
    return *video;
}

void AdsHandler::showGameCompleteAd() {
    AdmobAds& primary = Primary();
    if (primary.IsInterstitialLoaded()) {
        primary.ShowInterstitial();
    } else {
        Video().ShowInterstitial();
    }
}

void AdsHandler::showGameFailAd() {
    VideoAdsController& video = Video();
    if (video.IsInterstialAvailable()) {
        video.ShowInterstitial();
    } else {
        Primary().ShowInterstitial();
    }
}

void AdsHandler::AdmobOnly() {
    AdmobAds& primary = Primary();
    if (primary.IsInterstitialLoaded()) {
        primary.ShowInterstitial();
    }
}

LOCKHAUL_COMPONENT(AdsHandler, operation("showGameCompleteAd", &AdsHandler::showGameCompleteAd),
                   operation("showGameFailAd", &AdsHandler::showGameFailAd),
                   operation("AdmobOnly", &AdsHandler::AdmobOnly), instance(&AdsHandler::Instance));

}  // namespace lockhaul
