#pragma once

// World conventions (the same as the content tools use): Y is up, a transform's forward is its
// local +Z, right is +X, and a positive yaw turns forward towards right (clockwise seen from
// above). Angles in scene files are Euler degrees applied Z, then X, then Y. The renderer uses
// left-handed view and projection matrices so that these axes appear as described.

#include <cmath>
#include <numbers>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace lockhaul {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = std::numbers::pi_v<float>;

/// Whether every component is a number (no NaN, no infinity): outside values are checked with
/// this before they reach the physics or the renderer.
inline bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool Finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/// An RGBA colour, each channel 0 to 1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

/// Rotation from Euler angles in degrees (Z, then X, then Y).
Quat QuatFromEuler(const Vec3& degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation; the inverse of QuatFromEuler.
Vec3 EulerFromQuat(const Quat& rotation);
/// Rotation about the world Y axis by `degrees`.
Quat QuatFromYaw(float degrees);
/// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
/// Returns identity when `forward` is zero.
Quat QuatLookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

}  // namespace lockhaul
