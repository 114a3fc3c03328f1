/*
 * Runs the shared rewarded video through the Simulator: LoadAd queues a load together with its
 * unit id, FinishLoad stores the outcome, and Show uses up the loaded video.
 */
#include "platform/adnet/reward_based_video_ad.hpp"

#include "platform/adnet/simulator.hpp"

namespace lockhaul::adnet {

std::shared_ptr<RewardBasedVideoAd> RewardBasedVideoAd::Instance() {
    return Simulator::Get().RewardedInstance();
}

void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string& unitId) {
    Simulator& simulator = Simulator::Get();
    simulator.Record("primary load rewarded " + unitId + request.Describe());
    if (loaded_ || simulator.IsLoading(this)) {
        return;
    }
    simulator.QueueLoad(shared_from_this(), unitId);
}

void RewardBasedVideoAd::Show() {
    if (!loaded_) {
        return;
    }
    loaded_ = false;
    Simulator& simulator = Simulator::Get();
    simulator.Record("primary show rewarded");
    simulator.PutOnScreen(shared_from_this());
}

void RewardBasedVideoAd::FinishLoad(bool filled, const std::string& unitId) {
    if (filled) {
        loaded_ = true;
        // Taken over on success alone, so a failed load for another unit leaves UnitId()
        // unchanged.
        unitId_ = unitId;
    }
}

}  // namespace lockhaul::adnet
