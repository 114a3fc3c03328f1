#include "worldgen/vehicle_shape.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace lockhaul {
namespace {

// A bevel deeper than this share of the smallest side would fold the box's faces over.
constexpr float kMaxBevelShare = 0.4f;
// Windows stand this far proud of their face, enough to win the depth test at a distance.
constexpr float kGlassLift = 0.006f;
constexpr float kMinTaperTop = 0.001f;

uint32_t AddVertex(Mesh& mesh, Vec3 position, Vec3 normal) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    return static_cast<uint32_t>(mesh.positions.size() - 1);
}

// A convex quad given in either order; wound so it faces `outward`. Corner normals may differ
// from `outward` where a curved surface is shaded smooth.
void AddQuad(Mesh& mesh, const Vec3 (&p)[4], const Vec3 (&n)[4], Vec3 outward) {
    const bool flip = glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), outward) < 0;
    uint32_t i[4];
    for (int k = 0; k < 4; ++k) {
        i[k] = AddVertex(mesh, p[k], n[k]);
    }
    if (flip) {
        mesh.indices.insert(mesh.indices.end(), {i[0], i[2], i[1], i[0], i[3], i[2]});
    } else {
        mesh.indices.insert(mesh.indices.end(), {i[0], i[1], i[2], i[0], i[2], i[3]});
    }
}

void AddFlatQuad(Mesh& mesh, const Vec3 (&p)[4], Vec3 outward) {
    AddQuad(mesh, p, {outward, outward, outward, outward}, outward);
}

// A flat convex polygon facing `normal`, its corners in any order: sorted around their centre,
// then fanned.
void AddPolygon(Mesh& mesh, std::vector<Vec3> corners, Vec3 normal) {
    Vec3 center(0);
    for (const Vec3& c : corners) {
        center += c;
    }
    center /= static_cast<float>(corners.size());
    const Vec3 u = glm::normalize(corners[0] - center);
    const Vec3 v = glm::cross(normal, u);
    auto angle = [&](const Vec3& c) {
        return std::atan2(glm::dot(c - center, v), glm::dot(c - center, u));
    };
    std::sort(corners.begin(), corners.end(),
              [&](const Vec3& a, const Vec3& b) { return angle(a) < angle(b); });
    const auto first = static_cast<uint32_t>(mesh.positions.size());
    for (const Vec3& c : corners) {
        AddVertex(mesh, c, normal);
    }
    for (uint32_t k = 1; k + 1 < corners.size(); ++k) {
        mesh.indices.insert(mesh.indices.end(), {first, first + k, first + k + 1});
    }
}

// A rectangular section swept round an axis from angle `from` to `to` in `steps`: `radial`
// gives the outward direction at an angle, `side` half the section's width along the axis.
// Outer and inner faces are shaded smooth round the axis, the two sides flat.
template <typename Radial>
void Sweep(Mesh& mesh, Radial radial, Vec3 side, float inner, float outer, float from, float to,
           int steps) {
    const Vec3 across = glm::normalize(side);
    for (int i = 0; i < steps; ++i) {
        const float a0 = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        const float a1 = from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(steps);
        const Vec3 r0 = radial(a0), r1 = radial(a1);
        const Vec3 middle = radial((a0 + a1) * 0.5f);
        AddQuad(mesh, {r0 * outer - side, r0 * outer + side, r1 * outer + side, r1 * outer - side},
                {r0, r0, r1, r1}, middle);
        AddQuad(mesh, {r0 * inner - side, r0 * inner + side, r1 * inner + side, r1 * inner - side},
                {-r0, -r0, -r1, -r1}, -middle);
        for (const float sign : {-1.0f, 1.0f}) {
            const Vec3 at = side * sign;
            AddFlatQuad(mesh, {r0 * inner + at, r0 * outer + at, r1 * outer + at, r1 * inner + at},
                        across * sign);
        }
    }
}

float Clean(float value) {
    const float rounded = std::round(value * 10000.0f) / 10000.0f;
    return rounded == 0 ? 0.0f : rounded;
}

}  // namespace

Mesh VehicleShape::BevelBox(Vec3 size, float bevel) {
    const Vec3 h = glm::abs(size) * 0.5f;
    const float b = std::clamp(bevel, 0.0f, kMaxBevelShare * 2 * std::min({h.x, h.y, h.z}));
    // Each corner of the box is cut into a triangle: one point on each of its three faces.
    auto point = [&](int axis, Vec3 s) {
        Vec3 p = (h - Vec3(b)) * s;
        p[axis] = h[axis] * s[axis];
        return p;
    };
    Mesh mesh;
    for (int axis = 0; axis < 3; ++axis) {
        const int a = (axis + 1) % 3, c = (axis + 2) % 3;
        for (const float side : {-1.0f, 1.0f}) {
            Vec3 normal(0);
            normal[axis] = side;
            std::vector<Vec3> face;
            for (const float sa : {-1.0f, 1.0f}) {
                for (const float sc : {-1.0f, 1.0f}) {
                    Vec3 s(0);
                    s[axis] = side;
                    s[a] = sa;
                    s[c] = sc;
                    face.push_back(point(axis, s));
                }
            }
            AddPolygon(mesh, face, normal);
        }
    }
    if (b <= 0) {
        return mesh;
    }
    // The edge along `along` between the faces across `a` and `c`.
    for (int along = 0; along < 3; ++along) {
        const int a = (along + 1) % 3, c = (along + 2) % 3;
        for (const float sa : {-1.0f, 1.0f}) {
            for (const float sc : {-1.0f, 1.0f}) {
                Vec3 normal(0);
                normal[a] = sa;
                normal[c] = sc;
                std::vector<Vec3> face;
                for (const float se : {-1.0f, 1.0f}) {
                    Vec3 s = normal;
                    s[along] = se;
                    face.push_back(point(a, s));
                    face.push_back(point(c, s));
                }
                AddPolygon(mesh, face, glm::normalize(normal));
            }
        }
    }
    for (const float sx : {-1.0f, 1.0f}) {
        for (const float sy : {-1.0f, 1.0f}) {
            for (const float sz : {-1.0f, 1.0f}) {
                const Vec3 s(sx, sy, sz);
                AddPolygon(mesh, {point(0, s), point(1, s), point(2, s)}, glm::normalize(s));
            }
        }
    }
    return mesh;
}

Mesh VehicleShape::Arch(float innerRadius, float thickness, float width, int segments) {
    const float inner = std::abs(innerRadius), outer = inner + std::abs(thickness);
    const float x = std::abs(width) * 0.5f;
    const int steps = std::clamp(segments, 2, 64);
    // Angle 0 is ahead of the axle (+Z), half a turn behind it, over the top.
    auto radial = [](float angle) { return Vec3(0, std::sin(angle), std::cos(angle)); };
    Mesh mesh;
    Sweep(mesh, radial, Vec3(x, 0, 0), inner, outer, 0, kPi, steps);
    // The two ends, level with the axle, face down.
    for (const float end : {1.0f, -1.0f}) {
        const Vec3 in(0, 0, inner * end), out(0, 0, outer * end), side(x, 0, 0);
        AddFlatQuad(mesh, {in - side, in + side, out + side, out - side}, Vec3(0, -1, 0));
    }
    return mesh;
}

Mesh VehicleShape::Ring(float radius, float thickness, int segments) {
    const float r = std::abs(radius), t = std::abs(thickness) * 0.5f;
    const int steps = std::clamp(segments, 3, 64);
    Mesh mesh;
    auto radial = [](float angle) { return Vec3(std::cos(angle), std::sin(angle), 0); };
    Sweep(mesh, radial, Vec3(0, 0, t), r - t, r + t, 0, 2 * kPi, steps);
    return mesh;
}

Mesh VehicleShape::SteeringWheel(float radius, float rim, int segments) {
    const float r = std::abs(radius), t = std::abs(rim);
    Mesh mesh = Ring(r, t, segments);
    Append(mesh, BevelBox({0.1f, 0.1f, 0.06f}, 0.02f), Vec3(0));
    // The bar and the spoke reach into the rim's section, so no gap shows where they meet it.
    Append(mesh, BevelBox({2 * r, 0.04f, 0.02f}, 0), Vec3(0));
    Append(mesh, BevelBox({0.04f, r, 0.02f}, 0), Vec3(0, -r * 0.5f, 0));
    return mesh;
}

Mesh VehicleShape::Tyre(float radius, float width, int segments) {
    const float r = std::abs(radius), w = std::abs(width) * 0.5f;
    const float shoulder = std::min(w * 0.35f, r * 0.15f);
    const int steps = std::clamp(segments, 3, 64);
    // The profile across the tyre (x along the axle, distance from it), from one sidewall's
    // inner edge over the tread to the other's.
    const Vec2 profile[] = {{-w, r * 0.5f},    {-w, r - shoulder}, {-w + shoulder, r},
                            {w - shoulder, r}, {w, r - shoulder},  {w, r * 0.5f}};
    auto around = [](float angle) { return Vec3(0, std::sin(angle), std::cos(angle)); };
    Mesh mesh;
    for (size_t k = 0; k + 1 < std::size(profile); ++k) {
        const Vec2 p = profile[k], q = profile[k + 1];
        // The profile segment's outward direction: its normal in the (x, radius) plane.
        const Vec2 d = glm::normalize(q - p);
        const Vec2 out(-d.y, d.x);
        for (int i = 0; i < steps; ++i) {
            const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(steps);
            const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(steps);
            const Vec3 r0 = around(a0), r1 = around(a1);
            auto at = [](const Vec2& v, const Vec3& dir) { return Vec3(v.x, 0, 0) + dir * v.y; };
            auto normal = [&](const Vec3& dir) {
                return glm::normalize(Vec3(out.x, 0, 0) + dir * out.y);
            };
            AddQuad(mesh, {at(p, r0), at(q, r0), at(q, r1), at(p, r1)},
                    {normal(r0), normal(r0), normal(r1), normal(r1)},
                    normal(around((a0 + a1) * 0.5f)));
        }
    }
    return mesh;
}

Mesh VehicleShape::Tube(float radius, float height, int segments) {
    const float r = std::abs(radius), h = std::abs(height) * 0.5f;
    const int steps = std::clamp(segments, 3, 64);
    Mesh mesh;
    std::vector<Vec3> top, bottom;
    for (int i = 0; i < steps; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(steps);
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(steps);
        const Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        const Vec3 up(0, h, 0);
        AddQuad(mesh, {d0 * r - up, d0 * r + up, d1 * r + up, d1 * r - up}, {d0, d0, d1, d1},
                glm::normalize(d0 + d1));
        top.push_back(d0 * r + up);
        bottom.push_back(d0 * r - up);
    }
    AddPolygon(mesh, top, Vec3(0, 1, 0));
    AddPolygon(mesh, bottom, Vec3(0, -1, 0));
    return mesh;
}

Mesh VehicleShape::Pane(float width, float height, int axis, int facing) {
    const int across = std::clamp(axis, 0, 2);
    // The pane's width and height run along the other two axes: X and Y for a windscreen, Z and
    // Y for a side window, X and Z for a roof light.
    const int w = across == 0 ? 2 : 0, h = across == 1 ? 2 : 1;
    Vec3 normal(0), du(0), dv(0);
    normal[across] = facing < 0 ? -1.0f : 1.0f;
    du[w] = std::abs(width) * 0.5f;
    dv[h] = std::abs(height) * 0.5f;
    Mesh mesh;
    AddFlatQuad(mesh, {-du - dv, du - dv, du + dv, -du + dv}, normal);
    return mesh;
}

namespace {

// One sloped face of a taper: its foot edge and its top edge, both running the same way, and
// its outward normal.
struct TaperFace {
    Vec3 foot0, foot1, top0, top1;
    Vec3 normal;
    bool side;  // a side face, whose windows a pillar splits
};

std::vector<TaperFace> TaperFaces(const VehicleShape::Taper& t) {
    const float h = std::abs(t.base.y) * 0.5f;
    const float w = std::abs(t.base.x) * 0.5f, l = std::abs(t.base.z) * 0.5f;
    const float tw = std::max(std::abs(t.topWidth), kMinTaperTop) * 0.5f;
    const float tl = std::max(std::abs(t.topLength), kMinTaperTop) * 0.5f;
    auto foot = [&](float sx, float sz) { return Vec3(sx * w, -h, sz * l); };
    auto top = [&](float sx, float sz) { return Vec3(sx * tw, h, t.topShift + sz * tl); };
    // A point inside the solid, to turn each face's normal outward.
    const Vec3 inside(0, 0, t.topShift * 0.5f);
    std::vector<TaperFace> faces;
    auto add = [&](Vec3 f0, Vec3 f1, Vec3 t0, Vec3 t1, bool side) {
        Vec3 n = glm::normalize(glm::cross(f1 - f0, t0 - f0));
        if (glm::dot(n, (f0 + f1 + t0 + t1) * 0.25f - inside) < 0) {
            n = -n;
        }
        faces.push_back({f0, f1, t0, t1, n, side});
    };
    add(foot(-1, 1), foot(1, 1), top(-1, 1), top(1, 1), false);
    add(foot(1, -1), foot(-1, -1), top(1, -1), top(-1, -1), false);
    add(foot(1, 1), foot(1, -1), top(1, 1), top(1, -1), true);
    add(foot(-1, -1), foot(-1, 1), top(-1, -1), top(-1, 1), true);
    return faces;
}

}  // namespace

Mesh VehicleShape::Tapered(const Taper& taper) {
    Mesh mesh;
    const std::vector<TaperFace> faces = TaperFaces(taper);
    for (const TaperFace& f : faces) {
        AddFlatQuad(mesh, {f.foot0, f.foot1, f.top1, f.top0}, f.normal);
    }
    // The foot and the top close it: the corners of the front face and the back face.
    const TaperFace& front = faces[0];
    const TaperFace& back = faces[1];
    AddFlatQuad(mesh, {front.foot0, front.foot1, back.foot0, back.foot1}, Vec3(0, -1, 0));
    AddFlatQuad(mesh, {front.top0, front.top1, back.top0, back.top1}, Vec3(0, 1, 0));
    return mesh;
}

Mesh VehicleShape::Windows(const Taper& taper, float frame) {
    Mesh mesh;
    const float border = std::abs(frame);
    for (const TaperFace& f : TaperFaces(taper)) {
        const float height = glm::length((f.top0 + f.top1) - (f.foot0 + f.foot1)) * 0.5f;
        const float length = std::min(glm::length(f.foot1 - f.foot0), glm::length(f.top1 - f.top0));
        const float v = std::min(border / std::max(height, 1e-4f), 1.0f / 3);
        const float u = std::min(border / std::max(length, 1e-4f), 1.0f / 3);
        auto at = [&](float a, float b) {
            return glm::mix(glm::mix(f.foot0, f.foot1, a), glm::mix(f.top0, f.top1, a), b) +
                   f.normal * kGlassLift;
        };
        auto pane = [&](float from, float to) {
            AddFlatQuad(mesh, {at(from, v), at(to, v), at(to, 1 - v), at(from, 1 - v)}, f.normal);
        };
        if (f.side) {
            pane(u, 0.5f - u * 0.5f);
            pane(0.5f + u * 0.5f, 1 - u);
        } else {
            pane(u, 1 - u);
        }
    }
    return mesh;
}

void VehicleShape::Append(Mesh& mesh, const Mesh& part, Vec3 offset, Vec3 degrees) {
    const Quat turn = QuatFromEuler(degrees);
    const auto first = static_cast<uint32_t>(mesh.positions.size());
    for (size_t i = 0; i < part.positions.size(); ++i) {
        mesh.positions.push_back(turn * part.positions[i] + offset);
        mesh.normals.push_back(i < part.normals.size() ? turn * part.normals[i] : Vec3(0, 1, 0));
    }
    for (const uint32_t index : part.indices) {
        mesh.indices.push_back(first + index);
    }
}

std::string VehicleShape::ObjText(const Mesh& mesh) {
    std::string text;
    char line[96];
    for (const Vec3& p : mesh.positions) {
        std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", Clean(p.x), Clean(p.y), Clean(p.z));
        text += line;
    }
    for (const Vec3& n : mesh.normals) {
        std::snprintf(line, sizeof line, "vn %.4f %.4f %.4f\n", Clean(n.x), Clean(n.y), Clean(n.z));
        text += line;
    }
    const bool normals = mesh.normals.size() == mesh.positions.size();
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        text += "f";
        for (size_t k = 0; k < 3; ++k) {
            const unsigned index = mesh.indices[i + k] + 1;
            std::snprintf(line, sizeof line, normals ? " %u//%u" : " %u", index, index);
            text += line;
        }
        text += "\n";
    }
    return text;
}

}  // namespace lockhaul
