#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/ref.hpp"
#include "platform/physics/body_pose.hpp"
#include "platform/physics/rigidbody.hpp"

namespace lockhaul {

struct ColliderRecord;

/// The Rigidbody values the Bullet body was last built or tuned with.
struct BodyParams {
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0;
    float angularDrag = 0;
    Vec3 centerOfMass{0, 0, 0};
    bool freezeRotation = false;
    friend bool operator==(const BodyParams&, const BodyParams&) = default;
};

/// The physics world's bookkeeping for one registered Rigidbody.
struct BodyRecord {
    Rigidbody* rigidbody = nullptr;
    Ref<Rigidbody> ref;
    int id = 0;  // also the Bullet objects' owner tag, so a body never pairs with itself
    size_t index = 0;
    bool dirty = false;
    bool inWorld = false;
    bool awake = false;  // active at the last write-back

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderRecord*> members;   // solid colliders that make up the shape
    std::vector<ColliderRecord*> children;  // compound child index -> member
    std::vector<ColliderRecord*> triggers;  // trigger colliders riding on the body
    BodyParams params;

    // Dynamic bodies: the object placement last written to or read from the transform.
    BodyPose lastPose;
    // The transform's change count when its placement was last pushed to Bullet (kinematic
    // bodies on a root object), so that one standing still is not pushed again.
    std::optional<uint32_t> pushedChanges;
    btTransform lastBodyTransform = btTransform::getIdentity();  // Bullet placement then
    std::optional<BodyPose> kinematicTarget;  // kinematic move in progress this step

    // Velocities at the start of the step, for the contact velocities of that step.
    btVector3 stepLinear{0, 0, 0};
    btVector3 stepAngular{0, 0, 0};
    btVector3 stepCenter{0, 0, 0};
};

}  // namespace lockhaul
