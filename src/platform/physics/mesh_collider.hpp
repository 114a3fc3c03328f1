#pragma once

#include <memory>
#include <utility>

#include "platform/engine/mesh.hpp"
#include "platform/physics/collider.hpp"

namespace lockhaul {

/// A volume made from a mesh's triangles. A static, solid one collides with the triangles
/// themselves; on a Rigidbody, as a trigger, or with `convex` set, the convex hull of the mesh's
/// points is used. A mesh edited in place (its version bumped) is rebuilt at the next step.
class MeshCollider : public Collider {
public:
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<Mesh> mesh) { SetValue(mesh_, std::move(mesh)); }
    bool convex() const { return convex_; }
    void SetConvex(bool convex) { SetValue(convex_, convex); }
    ColliderShape shape() const override { return ColliderShape::Mesh; }

private:
    std::shared_ptr<Mesh> mesh_;
    bool convex_ = false;
};

}  // namespace lockhaul
