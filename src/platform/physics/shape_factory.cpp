/*
 * Builds Bullet collision shapes from collider components and makes the keys that describe the
 * values a shape depends on. Make checks the values, applies the object's scale and returns either
 * a shape or an empty result with an error text. Triangle meshes are costly to prepare, so TreeFor
 * keeps one unscaled tree per mesh and shares it among the colliders that use it, each adding a
 * thin scaled wrapper. The cache holds trees weakly, so they live only as long as something built
 * from them.
 */
#include "platform/physics/shape_factory.hpp"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/game_object.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/capsule_collider.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/sphere_collider.hpp"

namespace lockhaul {
namespace {

// Thinner than this (metres) is treated as this, so that a flat or zero-scaled volume still
// has a solid inside for Bullet.
constexpr float kMinExtentMetres = 0.001f;
// Bullet's usual margin; smaller shapes get a proportionally smaller one.
constexpr float kDefaultMarginMetres = 0.04f;
// Margin around convex hulls, which Bullet adds outside the points.
constexpr float kHullMarginMetres = 0.01f;

// Drops the sign of a mirrored scale and keeps zero from flattening an axis completely: (-2, 0, 1)
// becomes (2, 0.000001, 1). NaN passes through, which is why Make tests the raw scale itself.
Vec3 AbsScale(const Vec3& scale) {
    return Vec3(std::max(std::abs(scale.x), 1e-6f), std::max(std::abs(scale.y), 1e-6f),
                std::max(std::abs(scale.z), 1e-6f));
}

std::string Where(const Collider& collider, const char* type) {
    return std::string(type) + " on '" + collider.gameObject().Path() + "': ";
}

}  // namespace

// The member order matters: the shape points into the array, and the array into the vertex and
// index vectors. Members are destroyed in reverse, so the shape goes first. The mesh is held
// weakly, so a cached tree does not keep it loaded.
struct ShapeFactory::TriangleTree {
    std::weak_ptr<Mesh> source;
    uint64_t version = 0;
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

ShapeFactory::ShapeFactory() = default;
ShapeFactory::~ShapeFactory() = default;

ShapeKey ShapeFactory::KeyOf(const Collider& collider) {
    return KeyOf(collider, collider.shape());
}

// The casts are unchecked, so `kind` must match the collider's real class. Fields that a kind does
// not use keep their defaults. The object's scale is not part of the key.
ShapeKey ShapeFactory::KeyOf(const Collider& collider, ColliderShape kind) {
    ShapeKey key;
    key.center = collider.center();
    key.isTrigger = collider.isTrigger();
    switch (kind) {
        case ColliderShape::Box:
            key.dimensions = static_cast<const BoxCollider&>(collider).size();
            break;
        case ColliderShape::Sphere:
            key.dimensions.x = static_cast<const SphereCollider&>(collider).radius();
            break;
        case ColliderShape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            key.dimensions = Vec3(capsule.radius(), capsule.height(), float(capsule.direction()));
            break;
        }
        case ColliderShape::Mesh: {
            const auto& meshCollider = static_cast<const MeshCollider&>(collider);
            // The mesh is identified by address and version together, so points edited in place
            // change the key through the version alone. The pointer does not keep the mesh alive.
            key.mesh = meshCollider.mesh().get();
            key.meshVersion = meshCollider.mesh() ? meshCollider.mesh()->version : 0;
            key.convex = meshCollider.convex();
            break;
        }
    }
    return key;
}

// On failure the returned shape is null and `error` names the object. The collider's centre is not
// applied here, so the caller has to place the shape.
BuiltShape ShapeFactory::Make(const Collider& collider, const Vec3& rawScale, bool convexOnly,
                              std::string& error) {
    BuiltShape built;
    const Vec3 scale = AbsScale(rawScale);
    if (!Finite(rawScale)) {
        error = Where(collider, "Collider") + "the object's scale is not a number";
        return built;
    }
    switch (collider.shape()) {
        case ColliderShape::Box: {
            const Vec3 size = static_cast<const BoxCollider&>(collider).size();
            if (!Finite(size) || size.x < 0 || size.y < 0 || size.z < 0) {
                error = Where(collider, "BoxCollider") + "size must be finite and not negative";
                return built;
            }
            // Bullet takes half sizes. A size of (2, 0, 4) at scale (1, 1, 0.5) gives (1, 0.0005,
            // 1), with the flat axis raised to half the minimum extent.
            const Vec3 half = glm::max(size * scale * 0.5f, Vec3(kMinExtentMetres * 0.5f));
            auto box = std::make_unique<btBoxShape>(ToBullet(half));
            // A box's margin lies inside its half sizes, so it must stay smaller than the thinnest
            // one. Below a half size of 0.08 it is half of that: 0.0005 gives 0.00025.
            const float smallest = std::min({half.x, half.y, half.z});
            box->setMargin(std::min(kDefaultMarginMetres, smallest * 0.5f));
            built.shape = std::move(box);
            return built;
        }
        case ColliderShape::Sphere: {
            const float radius = static_cast<const SphereCollider&>(collider).radius();
            if (!std::isfinite(radius) || radius < 0) {
                error =
                    Where(collider, "SphereCollider") + "radius must be finite and not negative";
                return built;
            }
            // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1,
            // 3, 2) becomes 1.5.
            const float largest = std::max({scale.x, scale.y, scale.z});
            built.shape =
                std::make_unique<btSphereShape>(std::max(radius * largest, kMinExtentMetres));
            return built;
        }
        case ColliderShape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            if (!std::isfinite(capsule.radius()) || !std::isfinite(capsule.height()) ||
                capsule.radius() < 0 || capsule.height() < 0) {
                error = Where(collider, "CapsuleCollider") +
                        "radius and height must be finite and not negative";
                return built;
            }
            if (capsule.direction() < 0 || capsule.direction() > 2) {
                error =
                    Where(collider, "CapsuleCollider") + "direction must be 0 (X), 1 (Y) or 2 (Z)";
                return built;
            }
            const int axis = capsule.direction();
            // The height follows the scale along the capsule's axis, the radius the larger of the
            // other two. For a Y capsule of radius 0.5 and height 2 at scale (1, 2, 3), along is
            // 2, across is 3 and the radius is 1.5.
            const float along = scale[axis];
            const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float radius = std::max(capsule.radius() * across, kMinExtentMetres);
            // Height counts the round caps, but Bullet wants only the straight part between them:
            // 4 - 2 * 1.5 leaves 1. A height below the diameter gives 0, which is a plain sphere.
            const float cylinder = std::max(capsule.height() * along - 2 * radius, 0.0f);
            if (axis == 0) {
                built.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            } else if (axis == 1) {
                built.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            } else {
                built.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            }
            return built;
        }
        case ColliderShape::Mesh: {
            const auto& meshCollider = static_cast<const MeshCollider&>(collider);
            const std::shared_ptr<Mesh>& mesh = meshCollider.mesh();
            if (!mesh || mesh->positions.empty()) {
                error = Where(collider, "MeshCollider") + "no mesh, or the mesh has no points";
                return built;
            }
            for (const Vec3& p : mesh->positions) {
                if (!Finite(p)) {
                    error = Where(collider, "MeshCollider") + "mesh '" + mesh->assetName() +
                            "' has a point that is not a number";
                    return built;
                }
            }
            // Bullet's triangle trees are meant for objects that the simulation does not move, so
            // a caller can demand a hull even when the collider does not ask for one.
            if (convexOnly || meshCollider.convex()) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const Vec3& p : mesh->positions) {
                    // The false puts off recomputing the bounds for each point; recalcLocalAabb
                    // does it once after the loop.
                    hull->addPoint(ToBullet(p), false);
                }
                hull->recalcLocalAabb();
                hull->optimizeConvexHull();
                hull->setMargin(kHullMarginMetres);
                // Scales the points but not the margin, which stays 1 cm at any scale. Setting the
                // scale also recomputes the bounds, so it comes after the margin.
                hull->setLocalScaling(ToBullet(scale));
                built.shape = std::move(hull);
                return built;
            }
            std::shared_ptr<TriangleTree> tree = TreeFor(mesh, error);
            if (!tree) {
                error = Where(collider, "MeshCollider") + error;
                return built;
            }
            // The wrapper adds the scale and refers to the tree by plain pointer. `shared` is what
            // keeps the tree alive, so it must be held for as long as the shape is used.
            built.shape =
                std::make_unique<btScaledBvhTriangleMeshShape>(tree->shape.get(), ToBullet(scale));
            built.shared = tree;
            return built;
        }
    }
    // Reached only with a shape value outside the four cases.
    error = Where(collider, "Collider") + "unknown shape";
    return built;
}

std::shared_ptr<ShapeFactory::TriangleTree> ShapeFactory::TreeFor(const std::shared_ptr<Mesh>& mesh,
                                                                  std::string& error) {
    auto it = trees_.find(mesh.get());
    if (it != trees_.end()) {
        std::shared_ptr<TriangleTree> cached = it->second.lock();
        // The map's key is a bare address, which a new mesh can get after an old one is freed;
        // comparing the source catches that. The version catches a mesh edited in place. Shapes
        // built earlier keep their old tree.
        if (cached && cached->source.lock() == mesh && cached->version == mesh->version) {
            return cached;
        }
    }
    if (mesh->indices.size() < 3 || mesh->indices.size() % 3 != 0) {
        error = "mesh '" + mesh->assetName() + "' has no whole triangles";
        return nullptr;
    }
    const size_t count = mesh->positions.size();
    // Bullet does not check indices against the vertex count, so a bad one would make it read past
    // the vertex array.
    for (uint32_t index : mesh->indices) {
        if (index >= count) {
            error = "mesh '" + mesh->assetName() + "' has a triangle index out of range";
            return nullptr;
        }
    }
    auto tree = std::make_shared<TriangleTree>();
    tree->source = mesh;
    tree->version = mesh->version;
    tree->vertices.reserve(count * 3);
    for (const Vec3& p : mesh->positions) {
        tree->vertices.insert(tree->vertices.end(), {p.x, p.y, p.z});
    }
    tree->indices.assign(mesh->indices.begin(), mesh->indices.end());
    // Bullet keeps these pointers and does not copy the data, so both vectors are filled first and
    // must not grow afterwards, which could move their storage. Strides are in bytes: 12 per
    // triangle with 4-byte ints.
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(tree->indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(tree->indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(count);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(tree->vertices.data());
    part.m_vertexStride = 3 * sizeof(btScalar);
    part.m_indexType = PHY_INTEGER;
    // btScalar is float or double depending on how Bullet is built, and the tag has to match what
    // the vector really holds.
    part.m_vertexType = sizeof(btScalar) == sizeof(double) ? PHY_DOUBLE : PHY_FLOAT;
    tree->array = std::make_unique<btTriangleIndexVertexArray>();
    tree->array->addIndexedMesh(part, PHY_INTEGER);
    // Builds the tree at once from the array, so the part must already be in it. The true asks for
    // compressed node bounds.
    tree->shape = std::make_unique<btBvhTriangleMeshShape>(tree->array.get(), true);
    // Drop entries of meshes that are gone, so the map does not grow over a long run.
    std::erase_if(trees_, [](const auto& entry) { return entry.second.expired(); });
    // Replaces a stale entry for this address. The map's reference is weak, so the returned
    // pointer is what keeps the tree alive.
    trees_[mesh.get()] = tree;
    return tree;
}

}  // namespace lockhaul
