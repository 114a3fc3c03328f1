#include "worldgen/county_piece.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "worldgen/template_json.hpp"

namespace lockhaul::county {
namespace {

using json = nlohmann::json;
using template_json::R2;
using template_json::V;

// Textured pieces are tinted with their colour lifted halfway to white: the textures carry
// their own shading, and a full-strength tint would darken them to mud.
std::string Tint(const std::string& color) {
    if (color.size() != 7 || color[0] != '#') {
        return color;
    }
    std::ostringstream out;
    out << '#' << std::hex;
    for (int i = 0; i < 3; ++i) {
        const int c = std::stoi(color.substr(1 + 2 * i, 2), nullptr, 16);
        const int lifted = (c + 255 + 1) / 2;
        out << (lifted < 16 ? "0" : "") << lifted;
    }
    return out.str();
}

// Repeats across a length: whole ones on upright faces, so a storey or a plank is never cut.
float Repeats(float length, float tile, bool whole) {
    const float r = length / std::max(0.01f, tile);
    return whole ? std::max(1.0f, std::round(r)) : std::max(0.01f, r);
}

// An upright textured box shows it right way up only on the faces across its local x, so
// its longer side is turned to lie along x (a box is the same turned a quarter round).
Piece Upright(Piece p) {
    if (p.wrap == Piece::Wrap::Side && p.size.z > p.size.x && R2(p.pitch) == 0) {
        std::swap(p.size.x, p.size.z);
        p.yaw = std::fmod(p.yaw + 90.0f, 360.0f);
    }
    return p;
}

}  // namespace

json Piece::MaterialJson() const {
    if (texture.empty()) {
        return template_json::Material(color, lit);
    }
    Vec2 repeats;
    if (primitive == "plane") {
        repeats = {Repeats(size.x, tile.x, false), Repeats(size.z, tile.y, false)};
    } else if (wrap == Wrap::Top) {
        // A box's top face runs its texture's u along z.
        repeats = {Repeats(size.z, tile.y, false), Repeats(size.x, tile.x, false)};
    } else {
        repeats = {Repeats(size.x, tile.x, true), Repeats(size.y, tile.y, true)};
    }
    return {{"color", Tint(color)},
            {"texture", texture},
            {"textureScale", json::array({R2(repeats.x), R2(repeats.y)})},
            {"lit", lit}};
}

json Piece::ObjectJson() const {
    const Piece p = Upright(*this);
    json o;
    o["name"] = p.name;
    if (!p.tag.empty()) {
        o["tag"] = p.tag;
    }
    o["position"] = V(p.position);
    if (R2(p.yaw) != 0 || R2(p.pitch) != 0) {
        o["rotation"] = json::array({R2(p.pitch), R2(p.yaw), 0});
    }
    if (p.scale != Vec3(1, 1, 1)) {
        o["scale"] = V(p.scale);
    }
    json renderer = {{"type", "MeshRenderer"},
                     {"primitive", p.primitive},
                     {"size", V(p.size)},
                     {"material", p.MaterialJson()}};
    // Plain pieces all cast shadows: a flat one's shadow is not seen, and one setting keeps a
    // cell's plain pieces in one draw call.
    if (!p.shadows && !p.texture.empty()) {
        renderer["castShadows"] = false;
    }
    json components = json::array({renderer});
    if (p.collider) {
        json collider = {{"type", "BoxCollider"}, {"size", V(p.size)}};
        if (p.tag == "Ground") {  // pavements, kerbs, banks and pads: concrete
            template_json::AddColliderMaterial(collider, {{"friction", 0.8}, {"restitution", 0.2}},
                                               p.name);
        }
        components.push_back(collider);
    }
    o["components"] = components;
    return o;
}

Piece Piece::Along(const std::string& name, const Vec3& a, const Vec3& b, float side, float width,
                   float thickness, float top, float trimA, float trimB, const std::string& color) {
    const Vec3 flat = Flat(b - a);
    const float h = glm::length(flat);
    const Vec3 d = flat / h;
    const Vec3 start = a + (b - a) * (trimA / h);
    const Vec3 end = b - (b - a) * (trimB / h);
    Piece p;
    p.name = name;
    p.yaw = Yaw(d);
    p.pitch = -std::atan2(b.y - a.y, h) * 180.0f / kPi;
    const Quat q = QuatFromEuler({p.pitch, p.yaw, 0});
    const Vec3 up = q * Vec3(0, 1, 0);
    p.position = (start + end) * 0.5f + RightOf(d) * side + up * (top - thickness * 0.5f);
    p.size = {width, thickness, std::max(0.05f, glm::length(end - start))};
    p.color = color;
    return p;
}

Piece Piece::FlatBox(const std::string& name, const Rect& r, float top, float thickness,
                     const std::string& color) {
    Piece p;
    p.name = name;
    p.size = {r.max.x - r.min.x, thickness, r.max.y - r.min.y};
    p.position = {(r.min.x + r.max.x) * 0.5f, top - thickness * 0.5f, (r.min.y + r.max.y) * 0.5f};
    p.color = color;
    p.shadows = false;
    return p;
}

}  // namespace lockhaul::county
