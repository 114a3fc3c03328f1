/*
 * Moves an interstitial from queued to loaded to shown: LoadAd queues it with the Simulator,
 * FinishLoad marks it loaded or raises the failure, and Show hands it back to be put on screen.
 */
#include "platform/adnet/interstitial_ad.hpp"

#include "platform/adnet/simulator.hpp"

namespace lockhaul::adnet {

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string unitId) {
    return std::shared_ptr<InterstitialAd>(new InterstitialAd(std::move(unitId)));
}

void InterstitialAd::LoadAd(const AdRequest& request) {
    Simulator& simulator = Simulator::Get();
    simulator.Record("primary load interstitial " + unitId_ + request.Describe());
    if (loaded_ || simulator.IsLoading(this)) {
        return;
    }
    simulator.QueueLoad(shared_from_this());
}

void InterstitialAd::Show() {
    if (!loaded_) {
        return;
    }
    // Cleared first, so one load pays for one view and a second Show does nothing.
    loaded_ = false;
    Simulator& simulator = Simulator::Get();
    simulator.Record("primary show interstitial");
    simulator.PutOnScreen(shared_from_this());
}

void InterstitialAd::FinishLoad(bool filled, const std::string& message) {
    if (filled) {
        loaded_ = true;
    } else {
        OnAdFailedToLoad.Raise(message);
    }
}

}  // namespace lockhaul::adnet
