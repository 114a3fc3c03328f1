/*
 * Lists the box's properties for the component registry: the five settings shared with other
 * colliders, then its own size.
 */
#include "platform/physics/box_collider.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

// Entries name setters, not members, because each setter runs SetValue, which stores the value and
// then calls Edited.
LOCKHAUL_COMPONENT(BoxCollider,
                   field("isTrigger", &BoxCollider::isTrigger, &BoxCollider::SetTrigger),
                   field("center", &BoxCollider::center, &BoxCollider::SetCenter),
                   field("friction", &BoxCollider::friction, &BoxCollider::SetFriction),
                   field("rollingFriction", &BoxCollider::rollingFriction,
                         &BoxCollider::SetRollingFriction),
                   field("restitution", &BoxCollider::restitution, &BoxCollider::SetRestitution),
                   field("size", &BoxCollider::size, &BoxCollider::SetSize));

}  // namespace lockhaul
