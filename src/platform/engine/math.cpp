/*
 * Converts between Euler degrees, quaternions and look directions. QuatFromEuler and EulerFromQuat
 * share the order Ry * Rx * Rz, so one undoes the other as a rotation, though the angles may come
 * back as a different triple for the same pose.
 */
#include "platform/engine/math.hpp"

#include <cmath>

namespace lockhaul {
namespace {

float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) {
        wrapped += 360.0f;
    }
    // -0.0001 becomes 359.9999 above, and adding 360 to a smaller negative can round to 360
    // itself; both fold to 0 to keep the result under 360.
    if (wrapped >= 359.9995f) {
        wrapped = 0;
    }
    return wrapped;
}

}  // namespace

Quat QuatFromEuler(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

Vec3 EulerFromQuat(const Quat& q) {
    // Decompose R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Column-major: m[col][row]. Row 1, column 2 of R is -sin(x).
    const float sinX = -m[2][1];
    float x, y, z;
    // At a pitch of 90 degrees up or down, yaw and roll turn about the same axis and only their
    // combination is known, so yaw takes it all and roll is 0.
    if (std::abs(sinX) > 0.99999f) {
        x = std::copysign(glm::half_pi<float>(), sinX);
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    } else {
        x = std::asin(sinX);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    }
    return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)),
            WrapDegrees(glm::degrees(z))};
}

Quat QuatFromYaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0));
}

Quat QuatLookRotation(const Vec3& forward, const Vec3& up) {
    const float length = glm::length(forward);
    if (length < 1e-6f) {
        return Quat(1, 0, 0, 0);
    }
    const Vec3 f = forward / length;
    // The operand order fixes the sign of right: (0,1,0) x (0,0,1) = (1,0,0), which is +X.
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along `up`: pick any right axis perpendicular to forward.
        r = glm::cross(std::abs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1), f);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace lockhaul
