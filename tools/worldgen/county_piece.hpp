#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/math.hpp"
#include "worldgen/county_geometry.hpp"

namespace lockhaul::county {

/// One coloured primitive of the county, as the template writes it: a MeshRenderer and, when it
/// is solid, a BoxCollider of the same size.
struct Piece {
    std::string name;
    Vec3 position{0, 0, 0};
    float yaw = 0;
    float pitch = 0;
    Vec3 size{1, 1, 1};
    // Stretches the shape (a sphere into an ellipsoid); colliders keep `size`.
    Vec3 scale{1, 1, 1};
    std::string color;
    std::string primitive = "box";
    bool collider = false;
    std::string tag;
    bool shadows = true;
    bool lit = true;
    // A texture repeated every `tile` metres (across, up or along), tinted by `color`.
    std::string texture;
    Vec2 tile{1, 1};
    // Top: the texture lies on the top face (roads, grass); Side: it stands on the long sides
    // (walls, facades), upright.
    enum class Wrap { Top, Side } wrap = Wrap::Top;

    /// The piece's material entry: its colour, or its texture tinted and repeated to its size.
    nlohmann::json MaterialJson() const;
    /// The piece as a template object.
    nlohmann::json ObjectJson() const;

    /// A box along the line from a to b (following its slope), `side` metres to the right,
    /// `width` across, its top `top` metres above the line, trimmed at both ends.
    static Piece Along(const std::string& name, const Vec3& a, const Vec3& b, float side,
                       float width, float thickness, float top, float trimA, float trimB,
                       const std::string& color);
    /// A flat box over a rectangle of ground, its top `top` metres up; casts no shadow.
    static Piece FlatBox(const std::string& name, const Rect& r, float top, float thickness,
                         const std::string& color);
};

/// Appends the piece to a group of the template.
inline void Add(std::vector<nlohmann::json>& group, const Piece& piece) {
    group.push_back(piece.ObjectJson());
}

}  // namespace lockhaul::county
