/*
 * Sends each request for an interstitial to one of two ad wrappers, in an order that depends on
 * the moment. The second choice is a `ServiceCall::Run` nested in the first, so it is looked up
 * only once the first wrapper has nothing ready.
 */
#include "ads/ads_handler.hpp"

#include "ads/admob_ads.hpp"
#include "ads/video_ads_controller.hpp"
#include "core/service_call.hpp"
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

void AdsHandler::showGameCompleteAd() {
    // With no primary wrapper registered the whole operation is skipped, video fallback included.
    ServiceCall::Run(*this, AdmobAds::Instance, "showGameCompleteAd", [this](AdmobAds& primary) {
        if (primary.IsInterstitialLoaded()) {
            primary.ShowInterstitial();
        } else {
            ServiceCall::Run(*this, VideoAdsController::Instance, "showGameCompleteAd",
                             [](VideoAdsController& video) { video.ShowInterstitial(); });
        }
    });
}

void AdsHandler::showGameFailAd() {
    ServiceCall::Run(
        *this, VideoAdsController::Instance, "showGameFailAd", [this](VideoAdsController& video) {
            if (video.IsInterstialAvailable()) {
                // Called only when an ad is ready, so the fallback is chosen before anything is
                // shown.
                video.ShowInterstitial();
            } else {
                ServiceCall::Run(*this, AdmobAds::Instance, "showGameFailAd",
                                 [](AdmobAds& primary) { primary.ShowInterstitial(); });
            }
        });
}

void AdsHandler::AdmobOnly() {
    ServiceCall::Run(*this, AdmobAds::Instance, "AdmobOnly", [](AdmobAds& primary) {
        // Without this check `ShowInterstitial` would start a request when nothing is loaded.
        if (primary.IsInterstitialLoaded()) {
            primary.ShowInterstitial();
        }
    });
}

LOCKHAUL_COMPONENT(AdsHandler, operation("showGameCompleteAd", &AdsHandler::showGameCompleteAd),
                   operation("showGameFailAd", &AdsHandler::showGameFailAd),
                   operation("AdmobOnly", &AdsHandler::AdmobOnly), instance(&AdsHandler::Instance));

}  // namespace lockhaul
