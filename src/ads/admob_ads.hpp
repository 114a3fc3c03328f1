#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/adnet/ad_position.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

namespace adnet {
class BannerView;
class InterstitialAd;
class RewardBasedVideoAd;
}  // namespace adnet

/// The game's only contact with the primary ad network: keeps an interstitial requested, shows
/// banners at three places and a rewarded video that pays 200 coins into "TotalCoins". A
/// persistent service reached through `Instance`; it decides nothing about when ads appear.
class AdmobAds : public Component {
public:
    static inline Ref<AdmobAds> Instance;

    // Ad unit ids and the test device are scene configuration; the code gives them no values.
    std::string interstitialAndroidID;
    std::string bannerAndroidID;
    std::string rewardedVideoAndroidID;
    std::string interstitialIosID;
    std::string bannerIosID;
    std::string rewardedVideoIosID;
    std::string testDeviceID;

    static constexpr int kRewardCoins = 200;
    static constexpr int kMaxAutomaticInterstitialRequests = 5;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void RequestInterstitial();
    bool IsInterstitialLoaded() const;
    void ShowInterstitial();

    void ShowBanner();
    void ShowBanneronTop();
    void ShowBanneronTopRight();
    void ShowBanneronBottomRight();
    void RemoveBanner();
    void ShowHiddenBanner();

    void RequestRewardBasedVideo();
    bool IsRewardedVideoLoaded() const;
    void ShowRewardBasedVideo();
    /// As ShowRewardBasedVideo, and runs `onRewarded` when this view earns its reward. The action
    /// is dropped when no video is loaded.
    void ShowRewardBasedVideo(std::function<void()> onRewarded);

    void HandleInterstitialFailedToLoad(std::string message);
    void HandleInterstitialClosed();
    void HandleBannerFailedToLoad(std::string message);
    void HandleBannerClosed();
    void HandleRewardBasedVideoRewarded();
    void HandleRewardBasedVideoClosed();

    /// Automatic interstitial re-requests made so far (never reset).
    int x() const { return x_; }

private:
    void CreateBanner(adnet::AdPosition position);
    void SubscribeRewardedVideo();
    void UnsubscribeRewardedVideo();

    std::shared_ptr<adnet::InterstitialAd> interstitial_;
    std::shared_ptr<adnet::BannerView> bannerView_;
    std::shared_ptr<adnet::RewardBasedVideoAd> rewardBasedVideo_;
    std::function<void()> onRewarded_;
    int x_ = 0;

    // The shared rewarded-video object this wrapper listens to, and its subscriptions, dropped
    // when the wrapper is destroyed so that the network never calls a dead wrapper.
    std::weak_ptr<adnet::RewardBasedVideoAd> subscribedVideo_;
    std::uint64_t rewardedSubscription_ = 0;
    std::uint64_t closedSubscription_ = 0;
};

}  // namespace lockhaul
