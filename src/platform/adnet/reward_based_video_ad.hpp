#pragma once

#include <memory>
#include <string>

#include "platform/adnet/ad_event.hpp"
#include "platform/adnet/ad_request.hpp"

namespace lockhaul::adnet {

class Simulator;

/// The primary network's rewarded video: one shared object for the whole app. Main thread only;
/// events arrive from Simulator::Tick or a control command.
class RewardBasedVideoAd : public std::enable_shared_from_this<RewardBasedVideoAd> {
public:
    /// The shared object; the same one on every call (until Simulator::Reset).
    static std::shared_ptr<RewardBasedVideoAd> Instance();

    /// Starts a load for `unitId`. While a load is pending or a video is loaded and not yet
    /// shown, the request is recorded but joins the current state. A failed load raises no event.
    void LoadAd(const AdRequest& request, const std::string& unitId);
    /// Whether a video is loaded and can be shown now; false again once it has been shown.
    bool IsLoaded() const { return loaded_; }
    /// Puts the loaded video on screen; does nothing when none is loaded.
    void Show();
    /// The unit id of the loaded (or last shown) video.
    const std::string& UnitId() const { return unitId_; }

    AdEvent<RewardBasedVideoAd, std::string, double> OnAdRewarded;  // reward type and amount
    AdEvent<RewardBasedVideoAd> OnAdClosed;                         // the video was dismissed

private:
    friend class Simulator;
    RewardBasedVideoAd() = default;

    void FinishLoad(bool filled, const std::string& unitId);
    void RaiseRewarded(const std::string& type, double amount) { OnAdRewarded.Raise(type, amount); }
    void RaiseClosed() { OnAdClosed.Raise(); }

    std::string unitId_;
    bool loaded_ = false;
};

}  // namespace lockhaul::adnet
