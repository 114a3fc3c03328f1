#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/adnet/ad_event.hpp"
#include "platform/adnet/ad_position.hpp"
#include "platform/adnet/ad_request.hpp"
#include "platform/adnet/ad_size.hpp"

namespace lockhaul::adnet {

class Simulator;

/// A strip ad of the primary network at a fixed place on the screen. It is displayed as soon as
/// a load succeeds (unless hidden) and stays until destroyed, even when the caller drops its
/// handle. Main thread only; events arrive from Simulator::Tick or a control command.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    /// A fresh banner; a size that is not positive on both sides is an error line and the
    /// standard 320 × 50 is used.
    static std::shared_ptr<BannerView> Create(std::string unitId, AdSize size, AdPosition position);

    const std::string& UnitId() const { return unitId_; }
    AdSize Size() const { return size_; }
    AdPosition Position() const { return position_; }
    /// Starts a load; the banner is displayed when it completes. Joins a load already pending;
    /// ignored after Destroy.
    void LoadAd(const AdRequest& request);
    /// Displays the banner again after Hide (at once when loaded, else when its load completes).
    void Show();
    /// Takes the banner off the screen until Show.
    void Hide();
    /// Removes the banner for good: it is never displayed again and raises no further events.
    void Destroy();

    bool IsLoaded() const { return loaded_; }
    bool IsDestroyed() const { return destroyed_; }
    /// Whether the banner is on screen now.
    bool IsDisplayed() const { return loaded_ && !hidden_ && !destroyed_; }

    AdEvent<BannerView, std::string> OnAdFailedToLoad;  // the network's failure message
    AdEvent<BannerView> OnAdClosed;  // the viewer came back from the banner's ad screen

private:
    friend class Simulator;
    BannerView(std::string unitId, AdSize size, AdPosition position, std::uint64_t id);

    void FinishLoad(bool filled, const std::string& message);
    void RaiseClosed() { OnAdClosed.Raise(); }

    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    std::uint64_t id_;
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
};

}  // namespace lockhaul::adnet
