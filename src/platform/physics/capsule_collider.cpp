#include "platform/physics/capsule_collider.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

LOCKHAUL_COMPONENT(CapsuleCollider, field("isTrigger", &CapsuleCollider::isTrigger),
                   field("center", &CapsuleCollider::center),
                   field("friction", &CapsuleCollider::friction),
                   field("rollingFriction", &CapsuleCollider::rollingFriction),
                   field("restitution", &CapsuleCollider::restitution),
                   field("radius", &CapsuleCollider::radius),
                   field("height", &CapsuleCollider::height),
                   field("direction", &CapsuleCollider::direction));

}  // namespace lockhaul
