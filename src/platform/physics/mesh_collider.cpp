#include "platform/physics/mesh_collider.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

LOCKHAUL_COMPONENT(MeshCollider, field("isTrigger", &MeshCollider::isTrigger),
                   field("center", &MeshCollider::center),
                   field("friction", &MeshCollider::friction),
                   field("rollingFriction", &MeshCollider::rollingFriction),
                   field("restitution", &MeshCollider::restitution),
                   field("mesh", &MeshCollider::mesh), field("convex", &MeshCollider::convex));

}  // namespace lockhaul
