#pragma once

#include "platform/physics/collider.hpp"

namespace lockhaul {

/// A ball volume; a non-uniform scale uses its largest axis.
class SphereCollider : public Collider {
public:
    /// Local metres.
    float radius = 0.5f;
    ColliderShape shape() const override { return ColliderShape::Sphere; }
};

}  // namespace lockhaul
