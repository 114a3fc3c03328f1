/*
 * Registers the ball collider's fields with the component registry, each under a name with its
 * getter and setter, so that a write by name takes the same path as one from code.
 */
#include "platform/physics/sphere_collider.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

LOCKHAUL_COMPONENT(
    SphereCollider, field("isTrigger", &SphereCollider::isTrigger, &SphereCollider::SetTrigger),
    field("center", &SphereCollider::center, &SphereCollider::SetCenter),
    field("friction", &SphereCollider::friction, &SphereCollider::SetFriction),
    field("rollingFriction", &SphereCollider::rollingFriction, &SphereCollider::SetRollingFriction),
    field("restitution", &SphereCollider::restitution, &SphereCollider::SetRestitution),
    field("radius", &SphereCollider::radius, &SphereCollider::SetRadius));

}  // namespace lockhaul
