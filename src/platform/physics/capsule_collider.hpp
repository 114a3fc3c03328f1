#pragma once

#include "platform/physics/collider.hpp"

namespace lockhaul {

/// A capsule volume along one local axis.
class CapsuleCollider : public Collider {
public:
    /// Local metres.
    float radius = 0.5f;
    /// Total length including both caps, local metres; shorter than two radii is a ball.
    float height = 2.0f;
    /// Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    int direction = 1;
    ColliderShape shape() const override { return ColliderShape::Capsule; }
};

}  // namespace lockhaul
