/*
 * Forwards banner, rewarded video and interstitial actions to the registered `AdmobAds` through
 * `ServiceCall::Run`, keeping no ad state of its own. The methods differ mainly in what happens
 * when nothing is loaded: some check first and do nothing, while others leave it to the wrapper,
 * which then requests an ad. The first instance to wake registers itself and survives scene
 * changes.
 */
#include "ads/ads_handler_new.hpp"

#include "ads/admob_ads.hpp"
#include "core/service_call.hpp"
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
    ServiceCall::Run(*this, AdmobAds::Instance, "ShowBanner",
                     [](AdmobAds& primary) { primary.ShowBanner(); });
}

// Gives the same banner as `ShowBanner`, since the wrapper puts that one at the top centre.
void AdsHandlerNew::ShowBanneronTopMid() {
    ServiceCall::Run(*this, AdmobAds::Instance, "ShowBanneronTopMid",
                     [](AdmobAds& primary) { primary.ShowBanner(); });
}

void AdsHandlerNew::ShowBanneronToprRight() {
    ServiceCall::Run(*this, AdmobAds::Instance, "ShowBanneronToprRight",
                     [](AdmobAds& primary) { primary.ShowBanneronTopRight(); });
}

void AdsHandlerNew::ShowBanneronBottomRight() {
    ServiceCall::Run(*this, AdmobAds::Instance, "ShowBanneronBottomRight",
                     [](AdmobAds& primary) { primary.ShowBanneronBottomRight(); });
}

// The wrapper remembers one banner, so after several show calls this removes the newest.
void AdsHandlerNew::RemoveBanner() {
    ServiceCall::Run(*this, AdmobAds::Instance, "RemoveBanner",
                     [](AdmobAds& primary) { primary.RemoveBanner(); });
}

// The amount passed in has no effect: the wrapper adds its own fixed 200 coins when the reward is
// earned. The loaded check also avoids the request that the wrapper would otherwise make.
void AdsHandlerNew::GivesCoinsRewardVideoAd(int /*Coins*/) {
    ServiceCall::Run(*this, AdmobAds::Instance, "GivesCoinsRewardVideoAd", [](AdmobAds& primary) {
        if (primary.IsRewardedVideoLoaded()) {
            primary.ShowRewardBasedVideo();
        }
    });
}

// Shows the rewarded video, not an interstitial. The 0 passed on is ignored by
// `GivesCoinsRewardVideoAd`, which repeats the loaded check itself.
void AdsHandlerNew::rewardedAdmobbinterstitialad() {
    ServiceCall::Run(*this, AdmobAds::Instance, "rewardedAdmobbinterstitialad",
                     [this](AdmobAds& primary) {
                         if (primary.IsRewardedVideoLoaded()) {
                             GivesCoinsRewardVideoAd(0);
                         }
                     });
}

// A new ad is requested only after one was shown; with nothing loaded the call neither shows nor
// requests.
void AdsHandlerNew::ShowAdmobInterstital() {
    ServiceCall::Run(*this, AdmobAds::Instance, "ShowAdmobInterstital", [](AdmobAds& primary) {
        if (primary.IsInterstitialLoaded()) {
            primary.ShowInterstitial();
            // Asked for at once, so this path is not bound by the wrapper's five automatic
            // retries.
            primary.RequestInterstitial();
        }
    });
}

// Has no loaded check on purpose of the result: the wrapper shows a loaded ad or requests one for
// a later call.
void AdsHandlerNew::VideoFirstInterstitial() {
    ServiceCall::Run(*this, AdmobAds::Instance, "VideoFirstInterstitial",
                     [](AdmobAds& primary) { primary.ShowInterstitial(); });
}

// Unlike `VideoFirstInterstitial`, leaves things as they are when no ad is loaded, and unlike
// `ShowAdmobInterstital`, makes no request of its own after showing one.
void AdsHandlerNew::AdmobAdfirst() {
    ServiceCall::Run(*this, AdmobAds::Instance, "AdmobAdfirst", [](AdmobAds& primary) {
        if (primary.IsInterstitialLoaded()) {
            primary.ShowInterstitial();
        }
    });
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
