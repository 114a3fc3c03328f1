#pragma once

#include "platform/physics/collider.hpp"

namespace lockhaul {

/// A box volume.
class BoxCollider : public Collider {
public:
    /// Edge lengths in local metres.
    const Vec3& size() const { return size_; }
    void SetSize(const Vec3& localMetres) { SetValue(size_, localMetres); }
    ColliderShape shape() const override { return ColliderShape::Box; }

private:
    Vec3 size_{1, 1, 1};
};

}  // namespace lockhaul
