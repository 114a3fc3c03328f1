#pragma once

#include "platform/engine/math.hpp"

namespace lockhaul {

class Transform;

/// A rigid placement (position and rotation, no scale) as the physics world uses it.
struct BodyPose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};

    Vec3 operator*(const Vec3& point) const { return position + rotation * point; }
    BodyPose operator*(const BodyPose& other) const {
        return {position + rotation * other.position, rotation * other.rotation};
    }
    BodyPose Inverse() const {
        const Quat inverse = glm::conjugate(rotation);
        return {inverse * -position, inverse};
    }
    friend bool operator==(const BodyPose&, const BodyPose&) = default;

    /// Whether the two placements differ by more than `tolerance` metres in position or in any
    /// quaternion component.
    bool Differs(const BodyPose& other, float tolerance) const;

    /// The world placement and world scale of `transform`, in one walk up its parents (the same
    /// composition as Transform::position, rotation and lossyScale).
    static BodyPose World(const Transform& transform, Vec3* lossyScale = nullptr);
};

}  // namespace lockhaul
