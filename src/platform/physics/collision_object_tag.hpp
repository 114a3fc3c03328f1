#pragma once

#include <btBulletDynamicsCommon.h>

#include "platform/physics/body_record.hpp"
#include "platform/physics/collider_record.hpp"

namespace lockhaul {

/// What a Bullet object's user pointer holds, in its user index.
enum CollisionObjectTag : int { kColliderObject = 1, kBodyObject = 2 };

/// The collider a Bullet object stands for: its own record, or for a body the child collider at
/// `childIndex` of its compound (the first one when the index says nothing). Null for an object
/// that is not ours or a body without colliders.
inline ColliderRecord* ColliderOfObject(const btCollisionObject* object, int childIndex) {
    if (object->getUserIndex() == kColliderObject) {
        return static_cast<ColliderRecord*>(object->getUserPointer());
    }
    if (object->getUserIndex() == kBodyObject) {
        const auto* b = static_cast<const BodyRecord*>(object->getUserPointer());
        if (b->children.empty()) {
            return nullptr;
        }
        if (b->compound && childIndex >= 0 && childIndex < static_cast<int>(b->children.size())) {
            return b->children[childIndex];
        }
        return b->children.front();
    }
    return nullptr;
}

}  // namespace lockhaul
