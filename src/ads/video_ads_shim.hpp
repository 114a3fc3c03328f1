#pragma once

#include "platform/engine/component.hpp"

namespace lockhaul {

/// A scene component without state or behaviour, kept for the scenes that carry it. Its start
/// step and its two class-wide operations do nothing.
class VideoAdsShim : public Component {
public:
    void Start() override {}

    static void showVideoAd() {}
    static void showVideoRewardedAd() {}
};

}  // namespace lockhaul
