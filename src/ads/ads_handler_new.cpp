#include "ads/ads_handler_new.hpp"

#include "ads/admob_ads.hpp"
#include "ads/ads_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

void AdsHandlerNew::Awake() {
    if (Instance) {
        // Not registered and not kept: this copy ends with its scene.
        Log::Error("Already Instance defined");
        return;
    }
    Instance = this;
    DontDestroyOnLoad(&gameObject());
}

void AdsHandlerNew::ShowBanner() {
    AdsHandler::Primary().ShowBanner();
}

void AdsHandlerNew::ShowBanneronTopMid() {
    AdsHandler::Primary().ShowBanner();
}

void AdsHandlerNew::ShowBanneronToprRight() {
    AdsHandler::Primary().ShowBanneronTopRight();
}

void AdsHandlerNew::ShowBanneronBottomRight() {
    AdsHandler::Primary().ShowBanneronBottomRight();
}

void AdsHandlerNew::RemoveBanner() {
    AdsHandler::Primary().RemoveBanner();
}

void AdsHandlerNew::GivesCoinsRewardVideoAd(int /*Coins*/) {
    AdmobAds& primary = AdsHandler::Primary();
    if (primary.IsRewardedVideoLoaded()) {
        primary.ShowRewardBasedVideo();
    }
}

void AdsHandlerNew::rewardedAdmobbinterstitialad() {
    if (AdsHandler::Primary().IsRewardedVideoLoaded()) {
        GivesCoinsRewardVideoAd(0);
    }
}

void AdsHandlerNew::ShowAdmobInterstital() {
    AdmobAds& primary = AdsHandler::Primary();
    if (primary.IsInterstitialLoaded()) {
        primary.ShowInterstitial();
        // Asked for at once, so this path is not bound by the wrapper's five automatic retries.
        primary.RequestInterstitial();
    }
}

void AdsHandlerNew::VideoFirstInterstitial() {
    AdsHandler::Primary().ShowInterstitial();
}

void AdsHandlerNew::AdmobAdfirst() {
    AdmobAds& primary = AdsHandler::Primary();
    if (primary.IsInterstitialLoaded()) {
        primary.ShowInterstitial();
    }
}

LOCKHAUL_COMPONENT(AdsHandlerNew, operation("ShowBanner", &AdsHandlerNew::ShowBanner),
                   operation("ShowBanneronTopMid", &AdsHandlerNew::ShowBanneronTopMid),
                   operation("ShowBanneronToprRight", &AdsHandlerNew::ShowBanneronToprRight),
                   operation("ShowBanneronBottomRight", &AdsHandlerNew::ShowBanneronBottomRight),
                   operation("RemoveBanner", &AdsHandlerNew::RemoveBanner),
                   operation("GivesCoinsRewardVideoAd", &AdsHandlerNew::GivesCoinsRewardVideoAd),
                   operation("rewardedAdmobbinterstitialad",
                             &AdsHandlerNew::rewardedAdmobbinterstitialad),
                   operation("ShowAdmobInterstital", &AdsHandlerNew::ShowAdmobInterstital),
                   operation("VideoFirstInterstitial", &AdsHandlerNew::VideoFirstInterstitial),
                   operation("AdmobAdfirst", &AdsHandlerNew::AdmobAdfirst),
                   instance(&AdsHandlerNew::Instance));

}  // namespace lockhaul
