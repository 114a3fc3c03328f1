/*
 * Compares rigid placements and composes a world placement straight from local values, leaving the
 * transform's cached matrices untouched.
 */
#include "platform/physics/body_pose.hpp"

#include <cmath>

#include "platform/engine/transform.hpp"

namespace lockhaul {

bool BodyPose::Differs(const BodyPose& other, float tolerance) const {
    const Vec3 d = position - other.position;
    if (std::abs(d.x) > tolerance || std::abs(d.y) > tolerance || std::abs(d.z) > tolerance) {
        return true;
    }
    // q and -q are the same rotation.
    const float dot = std::abs(glm::dot(rotation, other.rotation));
    // For a small angle a between the rotations, 1 - |dot| is about a * a / 8, so the tolerance is
    // squared to match. A tolerance of 0.01 lets through about 0.028 radians.
    return 1.0f - dot > tolerance * tolerance;
}

BodyPose BodyPose::World(const Transform& transform, Vec3* lossyScale) {
    Vec3 position = transform.localPosition();
    Quat rotation = transform.localRotation();
    Vec3 scale = transform.localScale();
    for (const Transform* t = transform.parent(); t; t = t->parent()) {
        // Scale, then rotate, then move: x = 3 under an unrotated parent at 10 with scale 2
        // becomes 10 + 2 * 3 = 16.
        position = t->localPosition() + t->localRotation() * (t->localScale() * position);
        rotation = t->localRotation() * rotation;
        scale = t->localScale() * scale;
    }
    if (lossyScale) {
        *lossyScale = scale;
    }
    return {position, glm::normalize(rotation)};
}

}  // namespace lockhaul
