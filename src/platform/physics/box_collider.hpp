#pragma once

#include "platform/physics/collider.hpp"

namespace lockhaul {

/// A box volume.
class BoxCollider : public Collider {
public:
    /// Edge lengths in local metres.
    Vec3 size{1, 1, 1};
    ColliderShape shape() const override { return ColliderShape::Box; }
};

}  // namespace lockhaul
