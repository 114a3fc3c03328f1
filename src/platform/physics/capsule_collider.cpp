#include "platform/physics/capsule_collider.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

void CapsuleCollider::SetRadius(float localMetres) {
    radius_ = localMetres;
    Edited();
}

void CapsuleCollider::SetHeight(float localMetres) {
    height_ = localMetres;
    Edited();
}

void CapsuleCollider::SetDirection(int axis) {
    direction_ = axis;
    Edited();
}

LOCKHAUL_COMPONENT(CapsuleCollider,
                   field("isTrigger", &CapsuleCollider::isTrigger, &CapsuleCollider::SetTrigger),
                   field("center", &CapsuleCollider::center, &CapsuleCollider::SetCenter),
                   field("friction", &CapsuleCollider::friction, &CapsuleCollider::SetFriction),
                   field("rollingFriction", &CapsuleCollider::rollingFriction,
                         &CapsuleCollider::SetRollingFriction),
                   field("restitution", &CapsuleCollider::restitution,
                         &CapsuleCollider::SetRestitution),
                   field("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius),
                   field("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight),
                   field("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection));

}  // namespace lockhaul
