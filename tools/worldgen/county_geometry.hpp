#pragma once

#include <nlohmann/json.hpp>

#include "platform/engine/math.hpp"
#include "worldgen/template_json.hpp"

// The heights, colours and small vector helpers that the county's features share.
namespace lockhaul::county {

/// Heights above the ground, metres: the top of a pavement, of the asphalt and of the paint on it.
inline constexpr float kPavementTop = 0.15f;
inline constexpr float kRoadTop = 0.02f;
inline constexpr float kMarkTop = 0.03f;
/// How far the middle of a lane is from the road's centre line, metres.
inline constexpr float kLaneOffset = 2.0f;
inline constexpr const char* kWhite = "#f2f2ee";

/// The heading of a direction on the ground in degrees; one that rounds to 360 is written as 0.
inline float Yaw(const Vec3& d) {
    const float yaw = template_json::YawDegrees(d);
    return yaw >= 359.995f ? 0.0f : yaw;
}
inline Vec3 Flat(const Vec3& v) {
    return {v.x, 0, v.z};
}
/// The direction a quarter turn clockwise from `d`, seen from above.
inline Vec3 RightOf(const Vec3& d) {
    return {d.z, 0, -d.x};
}
/// Reads [x, y]; throws nlohmann's exceptions for a missing or non-numeric entry.
inline Vec2 ReadVec2(const nlohmann::json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>()};
}

/// A rectangle of ground seen from above: x and z in metres.
struct Rect {
    Vec2 min, max;
    bool Contains(const Vec2& p, float margin) const {
        return p.x > min.x - margin && p.x < max.x + margin && p.y > min.y - margin &&
               p.y < max.y + margin;
    }
};

}  // namespace lockhaul::county
