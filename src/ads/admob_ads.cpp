/*
 * Keeps one ad network's interstitial, banner and rewarded video handles behind a single
 * component. A request creates or fetches a handle, subscribes this wrapper's handlers and only
 * then starts the load; events come back through `IfAlive` to the `Handle...` methods, which log,
 * request again or pay coins. Interstitials and banners get a new handle for each request, while
 * the rewarded video is one shared object whose subscriptions are tracked and removed. Showing an
 * interstitial or rewarded video that is not loaded turns into a request for one.
 */
#include "ads/admob_ads.hpp"

#include <exception>
#include <limits>
#include <utility>

#include "core/game_constants.hpp"
#include "platform/adnet/ad_request.hpp"
#include "platform/adnet/ad_size.hpp"
#include "platform/adnet/adnet_ticker.hpp"
#include "platform/adnet/banner_view.hpp"
#include "platform/adnet/interstitial_ad.hpp"
#include "platform/adnet/reward_based_video_ad.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"

namespace lockhaul {
namespace {

// Network events may arrive after the wrapper is gone (its handles outlive it inside the
// network), and a throwing handler must not cut the network's own event delivery short.
template <class Fn>
void IfAlive(const Ref<AdmobAds>& self, Fn&& fn) {
    // Looked up when the event arrives, not when the handler was subscribed, so an event for a
    // destroyed wrapper ends here.
    AdmobAds* ads = self.Get();
    if (!ads) {
        return;
    }
    try {
        fn(*ads);
    } catch (const std::exception& e) {
        Log::Error(std::string("AdmobAds: ") + e.what());
    }
}

}  // namespace

void AdmobAds::Awake() {
    Engine::Current().Subsystem<adnet::AdNetTicker>();
    // The first copy to wake takes the slot; others leave it alone while it is set.
    if (!Instance) {
        Instance = this;
    }
    // Every copy survives scene changes; a later one is simply not the registered one.
    DontDestroyOnLoad(&gameObject());
}

// Starts a first load before anyone asks to show an ad. It does not count towards the automatic
// re-requests in `x_`.
void AdmobAds::Start() {
    RequestInterstitial();
}

// Interstitial and banner handlers stay subscribed; a late event from them finds an empty `Ref` in
// `IfAlive` and does nothing.
void AdmobAds::OnDestroy() {
    UnsubscribeRewardedVideo();
}

// Does nothing when there is no subscription or the video object is already gone, so it can be
// called at any time.
void AdmobAds::UnsubscribeRewardedVideo() {
    if (auto video = subscribedVideo_.lock()) {
        video->OnAdRewarded.Unsubscribe(rewardedSubscription_);
        video->OnAdClosed.Unsubscribe(closedSubscription_);
    }
    // Forgets the object, so the old ids are not used twice and the next subscribe does not take
    // it for one already listened to.
    subscribedVideo_.reset();
}

void AdmobAds::RequestInterstitial() {
    // The previous handle is simply replaced; the network finishes whatever it still has on it.
    interstitial_ = adnet::InterstitialAd::Create(interstitialAndroidID);
    // The handlers capture this `Ref` instead of `this`, because they may run after the component
    // is destroyed.
    Ref<AdmobAds> self(this);
    interstitial_->OnAdFailedToLoad.Subscribe([self](const std::string& message) {
        IfAlive(self, [&](AdmobAds& ads) { ads.HandleInterstitialFailedToLoad(message); });
    });
    interstitial_->OnAdClosed.Subscribe(
        [self] { IfAlive(self, [](AdmobAds& ads) { ads.HandleInterstitialClosed(); }); });
    const adnet::AdRequest request =
        adnet::AdRequest::Builder().TagForChildDirectedTreatment(false).Build();
    // Loading comes last, so a failure reported early still finds its handler subscribed.
    interstitial_->LoadAd(request);
}

// The null check covers calls made before the first request.
bool AdmobAds::IsInterstitialLoaded() const {
    return interstitial_ && interstitial_->IsLoaded();
}

// The request made here shows nothing when its load finishes; the caller has to ask again. It does
// not raise `x_`.
void AdmobAds::ShowInterstitial() {
    if (IsInterstitialLoaded()) {
        interstitial_->Show();
    } else {
        RequestInterstitial();
    }
}

void AdmobAds::CreateBanner(adnet::AdPosition position) {
    // An earlier banner stays on screen; only the newest is remembered.
    bannerView_ = adnet::BannerView::Create(bannerAndroidID, adnet::AdSize::Banner(), position);
    Ref<AdmobAds> self(this);
    bannerView_->OnAdFailedToLoad.Subscribe([self](const std::string& message) {
        IfAlive(self, [&](AdmobAds& ads) { ads.HandleBannerFailedToLoad(message); });
    });
    bannerView_->OnAdClosed.Subscribe(
        [self] { IfAlive(self, [](AdmobAds& ads) { ads.HandleBannerClosed(); }); });
    // The test device is named for banners alone: interstitial requests set just the
    // child-directed tag, and rewarded ones use a default request.
    const adnet::AdRequest request = adnet::AdRequest::Builder()
                                         .AddTestDevice(testDeviceID)
                                         .TagForChildDirectedTreatment(false)
                                         .Build();
    bannerView_->LoadAd(request);
}

void AdmobAds::ShowBanner() {
    CreateBanner(adnet::AdPosition::TopCenter);
}

// Same place as `ShowBanner`; both names are registered as operations.
void AdmobAds::ShowBanneronTop() {
    CreateBanner(adnet::AdPosition::TopCenter);
}

void AdmobAds::ShowBanneronTopRight() {
    CreateBanner(adnet::AdPosition::TopRight);
}

void AdmobAds::ShowBanneronBottomRight() {
    CreateBanner(adnet::AdPosition::BottomRight);
}

// Reaches only the newest banner. The handle is kept after `Destroy`, so `IsDestroyed` is what
// stops a second call from destroying it again.
void AdmobAds::RemoveBanner() {
    if (bannerView_ && !bannerView_->IsDestroyed()) {
        bannerView_->Destroy();
    }
}

// Tells a banner never created, which is made now at the top centre, from one already destroyed,
// which stays gone.
void AdmobAds::ShowHiddenBanner() {
    if (!bannerView_) {
        ShowBanner();
    } else if (!bannerView_->IsDestroyed()) {
        bannerView_->Show();
    }
}

// Expects `rewardBasedVideo_` to be set, as `RequestRewardBasedVideo` does just before calling it.
void AdmobAds::SubscribeRewardedVideo() {
    // Once per shared object, so that each of its events reaches this wrapper exactly once.
    if (subscribedVideo_.lock() == rewardBasedVideo_) {
        return;
    }
    // Reached when the shared object has changed. The old one is left first, since the id fields
    // hold a single pair of subscriptions.
    UnsubscribeRewardedVideo();
    Ref<AdmobAds> self(this);
    // The event's string and number are ignored: the payout is the fixed `kRewardCoins`.
    rewardedSubscription_ =
        rewardBasedVideo_->OnAdRewarded.Subscribe([self](const std::string&, double) {
            IfAlive(self, [](AdmobAds& ads) { ads.HandleRewardBasedVideoRewarded(); });
        });
    closedSubscription_ = rewardBasedVideo_->OnAdClosed.Subscribe(
        [self] { IfAlive(self, [](AdmobAds& ads) { ads.HandleRewardBasedVideoClosed(); }); });
    subscribedVideo_ = rewardBasedVideo_;
}

// Fetches the shared object anew each time. Subscribing again to the same object is a no-op, so
// repeated requests do not pay one reward several times.
void AdmobAds::RequestRewardBasedVideo() {
    rewardBasedVideo_ = adnet::RewardBasedVideoAd::Instance();
    SubscribeRewardedVideo();
    rewardBasedVideo_->LoadAd(adnet::AdRequest{}, rewardedVideoAndroidID);
}

bool AdmobAds::IsRewardedVideoLoaded() const {
    return rewardBasedVideo_ && rewardBasedVideo_->IsLoaded();
}

void AdmobAds::ShowRewardBasedVideo() {
    if (IsRewardedVideoLoaded()) {
        rewardBasedVideo_->Show();
        // The reward handler leaves the action stored, so it is cleared here to keep it from
        // running for rewards of later plain views.
        onRewarded_ = nullptr;
    } else {
        Log::Info("Rewarded video not ready yet.");
        RequestRewardBasedVideo();
    }
}

void AdmobAds::ShowRewardBasedVideo(std::function<void()> onRewarded) {
    if (IsRewardedVideoLoaded()) {
        // Stored before `Show`, so the action is in place however soon the reward arrives.
        onRewarded_ = std::move(onRewarded);
        rewardBasedVideo_->Show();
    } else {
        Log::Info("Rewarded video not ready yet.");
        RequestRewardBasedVideo();
    }
}

void AdmobAds::HandleInterstitialFailedToLoad(std::string message) {
    Log::Info("Interstitial Failed to load: " + message);
    // The counter is shared with closes and never reset: five automatic re-requests per run.
    if (x_ < kMaxAutomaticInterstitialRequests) {
        RequestInterstitial();
        ++x_;
    }
}

// Loads the next ad once one is closed, within the shared limit: after three failures and two
// closes `x_` is 5, and further loads come only from explicit requests.
void AdmobAds::HandleInterstitialClosed() {
    Log::Info("Interstitial Closed event received.");
    if (x_ < kMaxAutomaticInterstitialRequests) {
        RequestInterstitial();
        ++x_;
    }
}

void AdmobAds::HandleBannerFailedToLoad(std::string message) {
    Log::Info("Banner Failed to load: " + message);
    // Whatever the failed banner's position, the replacement goes to the top centre.
    ShowBanner();
}

// Only logs: a closed banner is not replaced, unlike one that failed to load.
void AdmobAds::HandleBannerClosed() {
    Log::Info("Banner Closed event received.");
}

void AdmobAds::HandleRewardBasedVideoRewarded() {
    // The caller's action runs before the coins are added: it sees the total without this reward.
    if (std::function<void()> action = onRewarded_) {
        // Runs the local copy, so the action may itself replace `onRewarded_`, for instance by
        // showing another video.
        try {
            action();
        } catch (const std::exception& e) {
            // Stops the exception here; passed on to `IfAlive`, it would skip the payout and the
            // next request below.
            Log::Error(std::string("Rewarded video action: ") + e.what());
        }
    }
    Log::Info("Admob Reward Here!");
    const int coins = Prefs::GetInt(GameConstants::TotalCoins, 0);
    const int limit = std::numeric_limits<int>::max();
    // Compares by subtraction because the sum itself could overflow. With 2147483500 coins, the
    // total is above 2147483647 - 200 = 2147483447, so it becomes 2147483647; with 50 it becomes
    // 250.
    Prefs::SetInt(GameConstants::TotalCoins,
                  coins > limit - kRewardCoins ? limit : coins + kRewardCoins);
    RequestRewardBasedVideo();
}

// Covers a video closed without earning its reward, which would otherwise leave no new load under
// way.
void AdmobAds::HandleRewardBasedVideoClosed() {
    RequestRewardBasedVideo();
}

// The cast picks the overload without arguments; the one taking a callback is not registered.
LOCKHAUL_COMPONENT(
    AdmobAds, field("interstitialAndroidID", &AdmobAds::interstitialAndroidID),
    field("bannerAndroidID", &AdmobAds::bannerAndroidID),
    field("rewardedVideoAndroidID", &AdmobAds::rewardedVideoAndroidID),
    field("interstitialIosID", &AdmobAds::interstitialIosID),
    field("bannerIosID", &AdmobAds::bannerIosID),
    field("rewardedVideoIosID", &AdmobAds::rewardedVideoIosID),
    field("testDeviceID", &AdmobAds::testDeviceID),
    operation("RequestInterstitial", &AdmobAds::RequestInterstitial),
    operation("IsInterstitialLoaded", &AdmobAds::IsInterstitialLoaded),
    operation("ShowInterstitial", &AdmobAds::ShowInterstitial),
    operation("ShowBanner", &AdmobAds::ShowBanner),
    operation("ShowBanneronTop", &AdmobAds::ShowBanneronTop),
    operation("ShowBanneronTopRight", &AdmobAds::ShowBanneronTopRight),
    operation("ShowBanneronBottomRight", &AdmobAds::ShowBanneronBottomRight),
    operation("RemoveBanner", &AdmobAds::RemoveBanner),
    operation("ShowHiddenBanner", &AdmobAds::ShowHiddenBanner),
    operation("RequestRewardBasedVideo", &AdmobAds::RequestRewardBasedVideo),
    operation("IsRewardedVideoLoaded", &AdmobAds::IsRewardedVideoLoaded),
    operation("ShowRewardBasedVideo",
              static_cast<void (AdmobAds::*)()>(&AdmobAds::ShowRewardBasedVideo)),
    operation("HandleInterstitialFailedToLoad", &AdmobAds::HandleInterstitialFailedToLoad),
    operation("HandleInterstitialClosed", &AdmobAds::HandleInterstitialClosed),
    operation("HandleBannerFailedToLoad", &AdmobAds::HandleBannerFailedToLoad),
    operation("HandleBannerClosed", &AdmobAds::HandleBannerClosed),
    operation("HandleRewardBasedVideoRewarded", &AdmobAds::HandleRewardBasedVideoRewarded),
    operation("HandleRewardBasedVideoClosed", &AdmobAds::HandleRewardBasedVideoClosed),
    instance(&AdmobAds::Instance));

}  // namespace lockhaul
