#pragma once

#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Transform;

/// One wheel of a Vehicle, set in the vehicle's template.
struct VehicleWheel {
    /// The model placed where the wheel is after every frame (may be empty: an unseen wheel).
    Ref<Transform> model;
    /// Top of the suspension, metres along the vehicle object's own axes.
    Vec3 position{0, 0, 0};
    /// Metres.
    float radius = 0.5f;
    /// Turned by the steering.
    bool steered = false;
    /// Pushed by the engine.
    bool driven = false;
    /// Locked by the handbrake.
    bool handbrake = false;
};

}  // namespace lockhaul
