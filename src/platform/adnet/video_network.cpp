/*
 * Passes every call on to the one Simulator of the process, which holds the placements, the ads on
 * screen and the callbacks. Nothing is stored here, so Simulator::Reset also returns this network
 * to its unstarted state.
 */
#include "platform/adnet/video_network.hpp"

#include <utility>

#include "platform/adnet/simulator.hpp"

namespace lockhaul::adnet {

void VideoNetwork::Initialize(const std::string& gameId, bool testMode) {
    Simulator::Get().InitializeVideo(gameId, testMode);
}

bool VideoNetwork::IsInitialized() {
    return Simulator::Get().videoInitialized_;
}

bool VideoNetwork::IsReady(std::string_view placementId) {
    return Simulator::Get().IsVideoReady(placementId);
}

std::optional<PlacementContent> VideoNetwork::GetPlacementContent(std::string_view placementId) {
    return Simulator::Get().ContentOf(placementId);
}

void VideoNetwork::Show(const PlacementContent& content) {
    // An empty callback marks a view whose end is reported to nobody.
    Simulator::Get().ShowVideo(content, FinishCallback{});
}

void VideoNetwork::Show(const PlacementContent& content, FinishCallback onFinish) {
    Simulator::Get().ShowVideo(content, std::move(onFinish));
}

}  // namespace lockhaul::adnet
