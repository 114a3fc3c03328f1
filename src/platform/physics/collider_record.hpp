#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/ref.hpp"
#include "platform/physics/body_pose.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/shape_factory.hpp"
#include "platform/physics/surface_material.hpp"

namespace lockhaul {

struct BodyRecord;
class Transform;

/// The physics world's bookkeeping for one registered collider.
struct ColliderRecord {
    enum class Placement {
        None,    // not built yet, or its shape is invalid
        Member,  // a child shape of its owner's body
        Own,     // its own collision object (static, or a trigger)
    };

    Collider* collider = nullptr;
    Ref<Collider> ref;
    uint64_t id = 0;   // registration order; pairs are keyed and sorted by it
    size_t index = 0;  // slot in the world's list
    bool dirty = false;
    // Its values were set since the last step's check (the collider's setters tell).
    bool edited = false;
    ColliderShape kind = ColliderShape::Box;  // fixed by the component's type
    // Slot in the world's list of settled static pieces (checked from a compact copy after a
    // move, and when set), or -1 while it is in the list of the others, checked from this record
    // each step.
    int staticSlot = -1;
    size_t otherSlot = 0;

    Placement placement = Placement::None;
    BodyRecord* owner = nullptr;  // the body it moves with (members and riding triggers)
    bool trigger = false;
    ShapeKey key;
    Vec3 scale{1, 1, 1};
    BuiltShape shape;
    // The collider's material values as last read (bad ones too, to notice a change) and as used.
    SurfaceMaterial setMaterial;
    SurfaceMaterial material;
    std::unique_ptr<btCollisionObject> object;  // Own placement only
    int childIndex = -1;                        // Member: index in the owner's compound
    // Member: the shape's placement in the body frame. Own: the shape's world placement.
    BodyPose pose;
    // Transforms from the collider's up to its owner's object (Member) or to the root (Own), to
    // notice re-parenting.
    std::vector<const Transform*> chain;
    // Own: the chain's change counts when its placement was last worked out, so that a piece
    // whose chain did not move is passed over without walking it.
    std::vector<uint32_t> chainChanges;
};

}  // namespace lockhaul
