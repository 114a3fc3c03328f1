#pragma once

#include <cstdint>

#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"

namespace lockhaul {

/// Two touching colliders as found after a step. `a` is the collider registered first; pairs are
/// keyed and ordered by (a, b).
struct ContactPair {
    uint64_t a = 0;
    uint64_t b = 0;
    Ref<Collider> colliderA;
    Ref<Collider> colliderB;
    Ref<Rigidbody> bodyA;
    Ref<Rigidbody> bodyB;
    bool trigger = false;
    float depth = 0;          // distance of the deepest point, metres (negative = overlap)
    Vec3 point{0, 0, 0};      // deepest point, world
    Vec3 normal{0, 0, 0};     // towards A
    Vec3 velocityA{0, 0, 0};  // at the point, start of the step, m/s
    Vec3 velocityB{0, 0, 0};
    Vec3 impulseOnA{0, 0, 0};  // N*s

    // Kept by the ContactDispatcher: whether each side has been told of the Enter (so it is owed
    // an Exit), whether the pair first touched this step, and whether a departure ended it.
    bool heard[2] = {false, false};
    bool fresh = false;
    bool ended = false;

    bool operator<(const ContactPair& o) const { return a < o.a || (a == o.a && b < o.b); }
};

}  // namespace lockhaul
