#pragma once

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Transform;
class Vehicle;

/// Drives the Vehicle on its object towards a target at a cruising speed, filling the same
/// control the player's inputs fill (used to check that a route can be driven). While enabled
/// it takes the controls over; disabled, it hands them back to the player.
class VehicleAutopilot : public Component {
public:
    /// Where to drive; when empty or hidden, the first active object tagged `targetTag` is used.
    Ref<Transform> target;
    std::string targetTag;
    /// m/s.
    float cruiseSpeed = 8;
    /// Within this many metres of the target it brakes to a stop.
    float arriveDistance = 4;
    /// Heading error, degrees, that asks for full lock.
    float fullLockAngle = 30;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Vehicle* Driven();
};

}  // namespace lockhaul
