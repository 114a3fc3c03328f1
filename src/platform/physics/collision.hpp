#pragma once

#include "platform/engine/math.hpp"

namespace lockhaul {

class GameObject;
class Transform;
class Collider;
class Rigidbody;

/// What a collision hook receives: the OTHER body that this one touches. The pointers are valid
/// during the hook call only; keep a Ref to hold on to one.
struct Collision {
    /// The other body's object: its Rigidbody's object when it has one, else its collider's.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    /// The other collider in the touching pair.
    Collider* collider = nullptr;
    /// The other collider's Rigidbody, or null for a static collider.
    Rigidbody* rigidbody = nullptr;
    /// This side's collider in the pair (null when it no longer exists).
    Collider* thisCollider = nullptr;
    /// The deepest contact point, world metres.
    Vec3 point{0, 0, 0};
    /// Unit contact normal pointing from the other body towards this one.
    Vec3 normal{0, 0, 0};
    /// Velocity of the other body minus this body's at the contact point, m/s, taken at the start
    /// of the step that found the contact (so an enter carries the impact speed).
    Vec3 relativeVelocity{0, 0, 0};
    /// Impulse the solver applied to this body through the contact in that step, N*s.
    Vec3 impulse{0, 0, 0};
};

}  // namespace lockhaul
