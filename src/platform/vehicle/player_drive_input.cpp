/*
 * Folds keyboard, gamepad and the automation driver's held inputs into one TruckControl. The held
 * inputs sit in one static control that HoldDriverInput overwrites and each Read merges in again,
 * so they last until replaced.
 */
#include "platform/vehicle/player_drive_input.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/input.hpp"

namespace lockhaul {
namespace {

TruckControl& Held() {
    static TruckControl held;
    return held;
}

float Clean(float value) {
    return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

TruckControl PlayerDriveInput::Read() {
    TruckControl keys;
    keys.throttle = (Input::GetKey(Key::Up) || Input::GetKey(Key::W)) ? 1.0f : 0.0f;
    keys.brake = (Input::GetKey(Key::Down) || Input::GetKey(Key::S)) ? 1.0f : 0.0f;
    // Opposite keys cancel out to 0.
    keys.steer = ((Input::GetKey(Key::Right) || Input::GetKey(Key::D)) ? 1.0f : 0.0f) -
                 ((Input::GetKey(Key::Left) || Input::GetKey(Key::A)) ? 1.0f : 0.0f);
    keys.handbrake = Input::GetKey(Key::Space);

    TruckControl pad;
    pad.throttle = Input::gamepadThrottle();
    pad.brake = Input::gamepadBrake();
    pad.steer = Input::gamepadSteer();

    TruckControl out;
    out.Merge(keys);
    out.Merge(pad);
    // Merge adds steering up, so a held -1 and a stick at 0.4 give -0.6.
    out.Merge(Held());
    return out;
}

void PlayerDriveInput::HoldDriverInput(float throttle, float steer) {
    const float pedal = Clean(throttle);
    TruckControl& held = Held();
    // One signed value feeds both pedals: -0.4 becomes throttle 0 and brake 0.4.
    held.throttle = std::max(pedal, 0.0f);
    held.brake = std::max(-pedal, 0.0f);
    held.steer = Clean(steer);
    held.handbrake = false;
}

TruckControl PlayerDriveInput::driverInput() {
    return Held();
}

}  // namespace lockhaul
