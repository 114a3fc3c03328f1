#pragma once

#include "platform/physics/collider.hpp"

namespace lockhaul {

/// A capsule volume along one local axis.
class CapsuleCollider : public Collider {
public:
    /// Local metres.
    float radius() const { return radius_; }
    void SetRadius(float localMetres) { SetValue(radius_, localMetres); }
    /// Total length including both caps, local metres; shorter than two radii is a ball.
    float height() const { return height_; }
    void SetHeight(float localMetres) { SetValue(height_, localMetres); }
    /// Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    int direction() const { return direction_; }
    void SetDirection(int axis) { SetValue(direction_, axis); }
    ColliderShape shape() const override { return ColliderShape::Capsule; }

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace lockhaul
