#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/adnet/ad_position.hpp"
#include "platform/adnet/ad_size.hpp"

namespace lockhaul::adnet {

/// The kinds of ad that cover the whole screen.
enum class ScreenAdKind {
    Interstitial,  // primary network, closed by the viewer
    Rewarded,      // primary network rewarded video: earned, then closed
    Video,         // video network placement: ends failed, skipped or finished
};

/// A full-screen ad now on screen.
struct FullScreenAd {
    std::uint64_t id = 0;
    ScreenAdKind kind = ScreenAdKind::Interstitial;
    std::string source;         // the ad unit id, or the placement id of a video
    double lengthSeconds = 0;   // running time of the test creative; 0 for an interstitial
    bool rewardEarned = false;  // rewarded only: the reward has been paid for this view
};

/// A banner now displayed.
struct DisplayedBanner {
    std::uint64_t id = 0;
    std::string unitId;
    AdPosition position = AdPosition::TopCenter;
    AdSize size;
};

/// What the simulated networks show now, for the window to draw. Presentation only: the window
/// reports the viewer's actions through the Simulator's control functions.
struct ScreenView {
    std::vector<FullScreenAd> fullScreen;  // in the order shown; the last one is on top
    std::vector<DisplayedBanner> banners;  // in the order first displayed
};

}  // namespace lockhaul::adnet
