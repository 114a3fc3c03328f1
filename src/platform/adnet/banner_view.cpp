/*
 * Implements the banner as a small set of flags, with the Simulator doing the timing. LoadAd
 * queues the banner there, FinishLoad receives the outcome, and a filled banner is handed back to
 * the Simulator, which keeps it displayed without the caller's handle.
 */
#include "platform/adnet/banner_view.hpp"

#include <string>

#include "platform/adnet/simulator.hpp"
#include "platform/engine/log.hpp"

namespace lockhaul::adnet {

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position, std::uint64_t id)
    : unitId_(std::move(unitId)), size_(size), position_(position), id_(id) {}

std::shared_ptr<BannerView> BannerView::Create(std::string unitId, AdSize size,
                                               AdPosition position) {
    if (size.width <= 0 || size.height <= 0) {
        Log::Error("Banner " + unitId + ": size " + std::to_string(size.width) + "x" +
                   std::to_string(size.height) + " is not valid; using 320x50");
        size = AdSize::Banner();
    }
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<BannerView>(
        new BannerView(std::move(unitId), size, position, Simulator::Get().NextId()));
}

void BannerView::LoadAd(const AdRequest& request) {
    if (destroyed_) {
        return;
    }
    Simulator& simulator = Simulator::Get();
    simulator.Record("primary banner " + std::string(AdPositionName(position_)) + " " + unitId_ +
                     request.Describe());
    // The request is recorded before this test, so a joined load still leaves its line.
    if (simulator.IsLoading(this)) {
        return;
    }
    simulator.QueueLoad(shared_from_this());
}

void BannerView::Show() {
    if (destroyed_) {
        return;
    }
    hidden_ = false;
    Simulator::Get().Record("primary show banner");
}

void BannerView::Hide() {
    if (destroyed_) {
        return;
    }
    hidden_ = true;
    Simulator::Get().Record("primary hide banner");
}

void BannerView::Destroy() {
    if (destroyed_) {
        return;
    }
    destroyed_ = true;
    Simulator& simulator = Simulator::Get();
    simulator.Record("primary destroy banner");
    // Comes last because it can drop the handle that keeps this object alive; no member is touched
    // afterwards.
    simulator.Forget(this);
}

void BannerView::FinishLoad(bool filled, const std::string& message) {
    if (destroyed_) {
        return;
    }
    // A failed reload leaves `loaded_` as it was, so a banner filled earlier stays on screen.
    if (filled) {
        loaded_ = true;
        Simulator::Get().KeepBanner(shared_from_this());
    } else {
        OnAdFailedToLoad.Raise(message);
    }
}

}  // namespace lockhaul::adnet
