/*
 * Describes MeshCollider to the component registry, pairing each named field with the getter and
 * setter that reach it.
 */
#include "platform/physics/mesh_collider.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

// The first five accessors are inherited from Collider. The mesh and convex fields are the class's
// own and help decide which collision shape is built.
LOCKHAUL_COMPONENT(MeshCollider,
                   field("isTrigger", &MeshCollider::isTrigger, &MeshCollider::SetTrigger),
                   field("center", &MeshCollider::center, &MeshCollider::SetCenter),
                   field("friction", &MeshCollider::friction, &MeshCollider::SetFriction),
                   field("rollingFriction", &MeshCollider::rollingFriction,
                         &MeshCollider::SetRollingFriction),
                   field("restitution", &MeshCollider::restitution, &MeshCollider::SetRestitution),
                   field("mesh", &MeshCollider::mesh, &MeshCollider::SetMesh),
                   field("convex", &MeshCollider::convex, &MeshCollider::SetConvex));

}  // namespace lockhaul
