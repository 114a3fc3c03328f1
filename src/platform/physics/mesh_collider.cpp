#include "platform/physics/mesh_collider.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

LOCKHAUL_COMPONENT(MeshCollider, field("isTrigger", &MeshCollider::isTrigger),
                   field("center", &MeshCollider::center), field("mesh", &MeshCollider::mesh),
                   field("convex", &MeshCollider::convex));

}  // namespace lockhaul
