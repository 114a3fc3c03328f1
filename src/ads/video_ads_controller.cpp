/*
 * Shows interstitial and rewarded videos from one ad network, and runs a caller's action once a
 * rewarded view finishes. Awake comes first and registers the instance, then Start initializes the
 * network with the scene's id and test flag. Both kinds of show pass the same two gates, placement
 * ready and content showable, and return silently if either is closed. A rewarded view also stores
 * its action in onRewarded_, which AdFinished reads when the network reports the result.
 */
#include "ads/video_ads_controller.hpp"

#include <exception>
#include <optional>
#include <utility>

#include "platform/adnet/adnet_ticker.hpp"
#include "platform/adnet/placement_content.hpp"
#include "platform/adnet/video_network.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

void VideoAdsController::Awake() {
    Engine::Current().Subsystem<adnet::AdNetTicker>();
    if (!Instance) {
        // The first controller stays registered; a later one leaves Instance alone while that one
        // lives.
        Instance = this;
    }
    DontDestroyOnLoad(&gameObject());
}

void VideoAdsController::Start() {
    adnet::VideoNetwork::Initialize(gameId, isTestMode);
}

bool VideoAdsController::IsInterstialAvailable() const {
    return adnet::VideoNetwork::IsReady(interstitialPlacementId);
}

void VideoAdsController::ShowInterstitial() {
    if (!adnet::VideoNetwork::IsReady(interstitialPlacementId)) {
        return;
    }
    const std::optional<adnet::PlacementContent> content =
        adnet::VideoNetwork::GetPlacementContent(interstitialPlacementId);
    // The optional is tested first because reading an empty one is undefined.
    if (!content || !content->IsShowableAd()) {
        return;
    }
    adnet::VideoNetwork::Show(*content);
}

void VideoAdsController::ShowVideoRewardedAd() {
    // A null action becomes an empty function, so AdFinished logs the finish and calls nothing.
    ShowRewarded(nullptr);
}

void VideoAdsController::ShowVideoRewardedAd(std::function<void()> onRewarded) {
    ShowRewarded(std::move(onRewarded));
}

void VideoAdsController::ShowRewarded(std::function<void()> onRewarded) {
    // Leaving here keeps the stored action, so an earlier view still in progress can finish with
    // its own.
    if (!adnet::VideoNetwork::IsReady(rewardedVideoPlacementId)) {
        return;
    }
    // Set before the content check: a view without an action clears the previous one.
    onRewarded_ = std::move(onRewarded);
    const std::optional<adnet::PlacementContent> content =
        adnet::VideoNetwork::GetPlacementContent(rewardedVideoPlacementId);
    if (!content || !content->IsShowableAd()) {
        return;
    }
    // The callback holds a Ref instead of a bare `this`, so it can find out whether the controller
    // still exists.
    Ref<VideoAdsController> self(this);
    adnet::VideoNetwork::Show(*content, [self](adnet::ShowResult result) {
        // The view may end after the wrapper is gone.
        if (VideoAdsController* controller = self.Get()) {
            // The caller's action runs inside AdFinished; catching here keeps its std::exception
            // from unwinding into the ad network's code.
            try {
                controller->AdFinished(result);
            } catch (const std::exception& e) {
                Log::Error(std::string("VideoAdsController: ") + e.what());
            }
        }
    });
}

// Only Finished runs the action; a failed or skipped view just logs.
void VideoAdsController::AdFinished(adnet::ShowResult result) {
    switch (result) {
        case adnet::ShowResult::Failed:
            Log::Info("Rewarded ad failed to show");
            break;
        case adnet::ShowResult::Skipped:
            Log::Info("Rewarded ad skipped by the user");
            break;
        case adnet::ShowResult::Finished:
            Log::Info("Rewarded ad finished successfully");
            // The action stays set: it belongs to the view until the next view replaces it.
            if (std::function<void()> action = onRewarded_) {
                // Runs a local copy: an action that starts another rewarded view replaces
                // onRewarded_, which would otherwise destroy the function while it is executing.
                action();
            }
            break;
        default:
            break;
    }
}

// The cast selects the overload without parameters, as the bare name would be ambiguous.
LOCKHAUL_COMPONENT(VideoAdsController, field("gameId", &VideoAdsController::gameId),
                   field("interstitialPlacementId", &VideoAdsController::interstitialPlacementId),
                   field("rewardedVideoPlacementId", &VideoAdsController::rewardedVideoPlacementId),
                   field("isTestMode", &VideoAdsController::isTestMode),
                   operation("IsInterstialAvailable", &VideoAdsController::IsInterstialAvailable),
                   operation("ShowInterstitial", &VideoAdsController::ShowInterstitial),
                   operation("ShowVideoRewardedAd", static_cast<void (VideoAdsController::*)()>(
                                                        &VideoAdsController::ShowVideoRewardedAd)),
                   operation("AdFinished", &VideoAdsController::AdFinished),
                   instance(&VideoAdsController::Instance));

}  // namespace lockhaul
