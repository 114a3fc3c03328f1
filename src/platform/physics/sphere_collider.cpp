#include "platform/physics/sphere_collider.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

LOCKHAUL_COMPONENT(SphereCollider, field("isTrigger", &SphereCollider::isTrigger),
                   field("center", &SphereCollider::center),
                   field("friction", &SphereCollider::friction),
                   field("rollingFriction", &SphereCollider::rollingFriction),
                   field("restitution", &SphereCollider::restitution),
                   field("radius", &SphereCollider::radius));

}  // namespace lockhaul
