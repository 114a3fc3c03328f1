#pragma once

#include <functional>
#include <string>

#include "platform/adnet/show_result.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

/// The game's contact with the video ad network, whose ads are addressed by placement ids: an
/// interstitial video and a rewarded video that runs the caller's action when it finishes. Pays
/// no coins. A persistent service reached through `Instance`.
class VideoAdsController : public Component {
public:
    static inline Ref<VideoAdsController> Instance;

    std::string gameId;  // scene configuration; there is no usable default
    std::string interstitialPlacementId = "video";
    std::string rewardedVideoPlacementId = "rewardedVideo";
    bool isTestMode = true;

    void Awake() override;
    void Start() override;

    bool IsInterstialAvailable() const;
    void ShowInterstitial();
    void ShowVideoRewardedAd();
    /// As ShowVideoRewardedAd, and runs `onRewarded` if this view finishes. Nothing is stored
    /// when the rewarded placement is not ready.
    void ShowVideoRewardedAd(std::function<void()> onRewarded);
    /// The finish callback of a rewarded view.
    void AdFinished(adnet::ShowResult result);

private:
    void ShowRewarded(std::function<void()> onRewarded);

    std::function<void()> onRewarded_;
};

}  // namespace lockhaul
