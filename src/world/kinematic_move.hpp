#pragma once

#include "platform/engine/math.hpp"

namespace lockhaul {

class GameObject;
class Rigidbody;

/// Moves a road user to a pose: through its kinematic body (so it pushes what it meets), or by
/// placing the transform when it has no body or `teleport` is set (then it arrives at rest).
void MoveKinematic(GameObject& object, const Vec3& position, const Quat& rotation, bool teleport);
/// The same with the object's body already at hand (null when it has none), for the road users
/// that move every step.
void MoveKinematic(GameObject& object, Rigidbody* body, const Vec3& position, const Quat& rotation,
                   bool teleport);

}  // namespace lockhaul
