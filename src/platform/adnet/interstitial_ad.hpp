#pragma once

#include <memory>
#include <string>

#include "platform/adnet/ad_event.hpp"
#include "platform/adnet/ad_request.hpp"

namespace lockhaul::adnet {

class Simulator;

/// A full-screen ad of the primary network for one ad unit. Shared: the network keeps a handle
/// alive while its load is pending or it is on screen, so a handle the caller has dropped still
/// raises its events. Main thread only; events arrive from Simulator::Tick or a control command.
class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    /// A fresh, unloaded interstitial for `unitId`.
    static std::shared_ptr<InterstitialAd> Create(std::string unitId);

    const std::string& UnitId() const { return unitId_; }
    /// Starts a load in the background. While a load is pending or an ad is loaded and not yet
    /// shown, the request is recorded but joins the current state.
    void LoadAd(const AdRequest& request);
    /// Whether an ad is loaded and can be shown now; false again once it has been shown.
    bool IsLoaded() const { return loaded_; }
    /// Puts the loaded ad on screen; does nothing when none is loaded.
    void Show();

    AdEvent<InterstitialAd, std::string> OnAdFailedToLoad;  // the network's failure message
    AdEvent<InterstitialAd> OnAdClosed;                     // the viewer closed the ad

private:
    friend class Simulator;
    explicit InterstitialAd(std::string unitId) : unitId_(std::move(unitId)) {}

    void FinishLoad(bool filled, const std::string& message);
    void RaiseClosed() { OnAdClosed.Raise(); }

    std::string unitId_;
    bool loaded_ = false;
};

}  // namespace lockhaul::adnet
