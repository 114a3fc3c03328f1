#include "platform/physics/box_collider.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

LOCKHAUL_COMPONENT(BoxCollider, field("isTrigger", &BoxCollider::isTrigger),
                   field("center", &BoxCollider::center), field("friction", &BoxCollider::friction),
                   field("rollingFriction", &BoxCollider::rollingFriction),
                   field("restitution", &BoxCollider::restitution),
                   field("size", &BoxCollider::size));

}  // namespace lockhaul
