#pragma once

#include <algorithm>
#include <cmath>

namespace lockhaul {

/// What the driver asks of the vehicle this frame. Touch buttons, the steering wheel, tilt, the
/// keyboard, a gamepad, the automation driver and code all fill one of these; the vehicle reads
/// nothing else.
struct TruckControl {
    float throttle = 0;      // 0..1, forward pedal
    float brake = 0;         // 0..1, brake pedal; held at a standstill it drives backwards
    float steer = 0;         // -1 full left .. 1 full right
    bool handbrake = false;  // locks the rear wheels

    /// Folds another source in: the stronger pedal wins, steering adds up to full lock. Values
    /// that are not numbers count as 0.
    void Merge(const TruckControl& other) {
        throttle = std::max(throttle, Clean(other.throttle, 0, 1));
        brake = std::max(brake, Clean(other.brake, 0, 1));
        steer = Clean(steer + Clean(other.steer, -1, 1), -1, 1);
        handbrake = handbrake || other.handbrake;
    }

    /// This control with every value brought into its range (not-a-number as 0).
    TruckControl Clamped() const {
        return {Clean(throttle, 0, 1), Clean(brake, 0, 1), Clean(steer, -1, 1), handbrake};
    }

    bool idle() const { return throttle <= 0 && brake <= 0 && !handbrake; }

    bool operator==(const TruckControl&) const = default;

private:
    static float Clean(float value, float low, float high) {
        return std::isfinite(value) ? std::clamp(value, low, high) : 0.0f;
    }
};

}  // namespace lockhaul
