#pragma once

#include "platform/vehicle/truck_control.hpp"

namespace lockhaul {

/// The player's inputs that need no on-screen widget: the keyboard (arrows or WASD, Space for
/// the handbrake), a gamepad, and the automation driver's held inputs.
class PlayerDriveInput {
public:
    PlayerDriveInput() = delete;

    /// This frame's keyboard, gamepad and driver inputs folded into one control.
    static TruckControl Read();

    /// Holds the driver's inputs until the next call: `throttle` 1 full throttle, 0 none, -1 full
    /// brake (backwards once stopped); `steer` -1 full left to 1 full right. Values outside
    /// [-1, 1] are clamped, values that are not numbers count as 0.
    static void HoldDriverInput(float throttle, float steer);
    /// The driver's held inputs.
    static TruckControl driverInput();
};

}  // namespace lockhaul
