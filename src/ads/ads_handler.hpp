#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class AdmobAds;
class VideoAdsController;

/// Chooses the interstitial for the moments of the game flow (scene loads, mission end, pause)
/// from what the two ad wrappers report ready at that moment. Keeps no state and is not kept
/// across scene changes by itself: the scene puts it on an object that lives as long as the
/// registered instance must serve. A wrapper an operation needs that is not registered skips the
/// operation with an error line (`ServiceCall`).
class AdsHandler : public Component {
public:
    static inline Ref<AdsHandler> Instance;

    void Awake() override;

    /// Mission completed or pause: the primary interstitial if loaded, else the video one if
    /// ready; nothing is requested.
    void showGameCompleteAd();
    /// Mission failed or time up: the video interstitial if ready, else the primary one (which
    /// requests a new one when none is loaded).
    void showGameFailAd();
    /// A scene load other than the main menu: the primary interstitial if loaded, else nothing.
    void AdmobOnly();
};

}  // namespace lockhaul
