#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/adnet/placement_content.hpp"
#include "platform/adnet/show_result.hpp"

namespace lockhaul::adnet {

/// The video ad network, whose ads are addressed by placement ids. Main thread only; a finish
/// callback is called from Simulator::Tick or a control command, never from inside Show.
class VideoNetwork {
public:
    using FinishCallback = std::function<void(ShowResult)>;

    /// Starts the network for `gameId`; afterwards placements become ready by themselves. Only
    /// the first successful call counts; an empty game id is an error line and starts nothing.
    static void Initialize(const std::string& gameId, bool testMode);
    static bool IsInitialized();
    /// Whether the placement has an ad that can be shown now; false for an unknown placement
    /// and before Initialize.
    static bool IsReady(std::string_view placementId);
    /// The content of a placement; nothing for an unknown placement or before Initialize.
    static std::optional<PlacementContent> GetPlacementContent(std::string_view placementId);
    /// Puts the content's ad on screen when its placement is ready and it is showable; otherwise
    /// nothing happens. Nothing is reported back.
    static void Show(const PlacementContent& content);
    /// As Show, and calls `onFinish` once when the view ends. A show that cannot start (not
    /// ready, not showable, another video on screen) calls it with Failed at the next tick.
    static void Show(const PlacementContent& content, FinishCallback onFinish);
};

}  // namespace lockhaul::adnet
