#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/engine/math.hpp"
#include "platform/physics/collider.hpp"

class btCollisionShape;

namespace lockhaul {

class Mesh;

/// The values a collider's shape is built from; a change means the shape is rebuilt.
struct ShapeKey {
    Vec3 dimensions{0, 0, 0};  // box size; radius, height, direction; or zero
    Vec3 center{0, 0, 0};
    bool isTrigger = false;
    bool convex = false;
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

/// A built Bullet shape and what it borrows (a shared triangle tree for meshes).
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<void> shared;
};

/// Builds Bullet shapes from collider components. Triangle trees of static meshes are built once
/// per mesh and shared by every collider using it.
class ShapeFactory {
public:
    ShapeFactory();
    ~ShapeFactory();
    ShapeFactory(const ShapeFactory&) = delete;
    ShapeFactory& operator=(const ShapeFactory&) = delete;

    static ShapeKey KeyOf(const Collider& collider);
    /// The same for a collider whose kind is already known, without asking it.
    static ShapeKey KeyOf(const Collider& collider, ColliderShape kind);
    /// Makes the shape of `collider` at world scale `scale` (the center offset is not part of
    /// the shape). `convexOnly` turns meshes into their hulls (moving bodies, triggers). Returns
    /// an empty shape with `error` set for bad dimensions or meshes.
    BuiltShape Make(const Collider& collider, const Vec3& scale, bool convexOnly,
                    std::string& error);

private:
    struct TriangleTree;
    std::shared_ptr<TriangleTree> TreeFor(const std::shared_ptr<Mesh>& mesh, std::string& error);
    std::unordered_map<const Mesh*, std::weak_ptr<TriangleTree>> trees_;
};

}  // namespace lockhaul
