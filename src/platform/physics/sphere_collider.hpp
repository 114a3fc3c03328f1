#pragma once

#include "platform/physics/collider.hpp"

namespace lockhaul {

/// A ball volume; a non-uniform scale uses its largest axis.
class SphereCollider : public Collider {
public:
    /// Local metres.
    float radius() const { return radius_; }
    void SetRadius(float localMetres) { SetValue(radius_, localMetres); }
    ColliderShape shape() const override { return ColliderShape::Sphere; }

private:
    float radius_ = 0.5f;
};

}  // namespace lockhaul
