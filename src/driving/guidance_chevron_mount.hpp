#pragma once

#include "platform/engine/component.hpp"

namespace lockhaul {

/// Carries the guidance arrow ahead of the player's vehicle, at a fixed distance in front of it
/// and height above it, so it sits in the driver's view from the cab and above the road in the
/// chase views alike. Only the place is set: the arrow's own CarArrow turns it to its target.
class GuidanceChevronMount : public Component {
public:
    /// Metres in front of the vehicle, along its heading on the ground.
    float ahead = 10;
    /// Metres above the vehicle's origin.
    float height = 2.2f;

    void LateUpdate() override;
};

}  // namespace lockhaul
