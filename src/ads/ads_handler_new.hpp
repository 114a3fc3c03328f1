#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

/// Entry points for user-interface controls, all on the primary ad network: banners, the
/// coin-paying rewarded video and interstitial variants. Persistent; keeps no state.
/// With no AdmobAds registered an operation is skipped with an error line (`ServiceCall`).
class AdsHandlerNew : public Component {
public:
    static inline Ref<AdsHandlerNew> Instance;

    void Awake() override;

    void ShowBanner();
    void ShowBanneronTopMid();
    void ShowBanneronToprRight();
    void ShowBanneronBottomRight();
    void RemoveBanner();
    /// Shows a loaded rewarded video; `Coins` is not read, the primary wrapper pays its own
    /// fixed reward.
    void GivesCoinsRewardVideoAd(int Coins);
    void rewardedAdmobbinterstitialad();
    void ShowAdmobInterstital();
    void VideoFirstInterstitial();
    void AdmobAdfirst();
};

}  // namespace lockhaul
