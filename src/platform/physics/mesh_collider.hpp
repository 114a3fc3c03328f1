#pragma once

#include <memory>

#include "platform/engine/mesh.hpp"
#include "platform/physics/collider.hpp"

namespace lockhaul {

/// A volume made from a mesh's triangles. A static, solid one collides with the triangles
/// themselves; on a Rigidbody, as a trigger, or with `convex` set, the convex hull of the mesh's
/// points is used.
class MeshCollider : public Collider {
public:
    std::shared_ptr<Mesh> mesh;
    bool convex = false;
    ColliderShape shape() const override { return ColliderShape::Mesh; }
};

}  // namespace lockhaul
