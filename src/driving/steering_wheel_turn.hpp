#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Vehicle;

/// Turns the cab's steering wheel with the steered wheels of the vehicle it belongs to: its object
/// turns about its own Z axis (the column's) by `fullLockDegrees` when the road wheels are at
/// full lock, clockwise as the driver sees it for a turn to the right, and back as they return.
/// While the vehicle camera follows the vehicle from outside (chase or high view) the wheel holds
/// still, as nothing shows it there.
class SteeringWheelTurn : public Component {
public:
    /// The steering wheel's turn at full lock either way, degrees.
    float fullLockDegrees = 270;

    void Start() override;
    void LateUpdate() override;

    /// The wheel's turn, degrees clockwise as the driver sees it, for road wheels at `steerAngle`
    /// degrees (positive to the right) of a `maxSteerAngle` lock; 0 without a lock or for values
    /// that are not finite, and never beyond `fullLockDegrees`.
    static float TurnFor(float steerAngle, float maxSteerAngle, float fullLockDegrees);

private:
    /// Whether the vehicle camera follows `vehicle` in a view from outside the cab.
    static bool HiddenFromTheCamera(const Vehicle& vehicle);

    Ref<Vehicle> vehicle_;
    float shown_ = 0;
};

}  // namespace lockhaul
