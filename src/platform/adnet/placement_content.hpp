#pragma once

#include <string>
#include <utility>

namespace lockhaul::adnet {

class Simulator;

/// The ad content of one video-network placement, as handed out by
/// VideoNetwork::GetPlacementContent.
class PlacementContent {
public:
    const std::string& PlacementId() const { return placementId_; }
    /// Whether the content is of the showable-ad kind; other kinds are never shown.
    bool IsShowableAd() const { return showable_; }

private:
    friend class Simulator;
    PlacementContent(std::string placementId, bool showable)
        : placementId_(std::move(placementId)), showable_(showable) {}

    std::string placementId_;
    bool showable_ = false;
};

}  // namespace lockhaul::adnet
