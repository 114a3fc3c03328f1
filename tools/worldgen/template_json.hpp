#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/math.hpp"

// Small helpers shared by the generators of the committed templates (county, levels, vehicles).
namespace lockhaul::template_json {

/// Rounded to two decimals, with no negative zero: keeps the files small and the same bytes on
/// every run and machine.
inline double R2(double v) {
    const double r = std::round(v * 100.0) / 100.0;
    return r == 0 ? 0.0 : r;
}

/// A vector as a JSON array of three two-decimal numbers.
inline nlohmann::json V(const Vec3& v) {
    return nlohmann::json::array({R2(v.x), R2(v.y), R2(v.z)});
}

/// A material as the templates write it: {"color": ..., "lit": ...}.
inline nlohmann::json Material(const std::string& color, bool lit) {
    return {{"color", color}, {"lit", lit}};
}

/// Writes a collider's surface values from a description's {"friction", "rollingFriction",
/// "restitution"} (each optional) into its entry; values not given keep the engine's defaults.
/// Throws std::runtime_error naming `where` for a value that is not a number or is negative.
inline void AddColliderMaterial(nlohmann::json& collider, const nlohmann::json& material,
                                const std::string& where) {
    for (const char* key : {"friction", "rollingFriction", "restitution"}) {
        if (!material.contains(key)) {
            continue;
        }
        const nlohmann::json& value = material.at(key);
        if (!value.is_number() || !(value.get<double>() >= 0)) {
            throw std::runtime_error(where + ": " + key + " must be a number, not negative");
        }
        collider[key] = R2(value.get<double>());
    }
}

/// The heading of a direction on the ground, degrees in [0, 360): 0 along +z, 90 along +x.
inline float YawDegrees(const Vec3& d) {
    float yaw = std::atan2(d.x, d.z) * 180.0f / kPi;
    if (yaw < 0) {
        yaw += 360.0f;
    }
    return yaw;
}

/// Reads [x, y, z]; throws nlohmann's exceptions for a missing or non-numeric entry.
inline Vec3 ReadVec3(const nlohmann::json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

/// Reads a whole JSON description. False with `error` naming the file when it cannot be read or
/// is not valid JSON.
inline bool ReadFile(const std::filesystem::path& path, nlohmann::json& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    out = nlohmann::json::parse(in, nullptr, false);
    if (out.is_discarded()) {
        error = path.string() + " is not valid JSON";
        return false;
    }
    return true;
}

/// Runs `build`, which throws on a bad description; false with `error` as "`what`: <reason>"
/// when it did. Every generator reports its description's faults this way.
template <typename Build>
bool Guarded(std::string_view what, std::string& error, Build&& build) {
    try {
        build();
    } catch (const std::exception& e) {
        error = std::string(what) + ": " + e.what();
        return false;
    }
    return true;
}

}  // namespace lockhaul::template_json
