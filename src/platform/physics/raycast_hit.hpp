#pragma once

#include "platform/engine/math.hpp"

namespace lockhaul {

class Collider;
class Rigidbody;

/// The nearest hit of a ray.
struct RaycastHit {
    /// World point where the ray meets the collider, metres.
    Vec3 point{0, 0, 0};
    /// Unit surface normal at the point.
    Vec3 normal{0, 0, 0};
    /// Metres from the ray's origin to the point.
    float distance = 0;
    Collider* collider = nullptr;
    /// The collider's Rigidbody, or null for a static collider.
    Rigidbody* rigidbody = nullptr;
};

}  // namespace lockhaul
