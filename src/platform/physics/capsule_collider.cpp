/*
 * Lists the capsule's properties for the component registry: the settings shared with other
 * colliders, then its radius, height and direction.
 */
#include "platform/physics/capsule_collider.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

// Values are stored as given, through setters that end in Edited: radius 0.5 with height 0.8 stays
// so, though 0.8 is less than two radii (1.0) and means a ball.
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
