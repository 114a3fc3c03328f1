#include "platform/render/mesh_builder.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace lockhaul {
namespace {

// Adjacent profile segments closer than this in angle share their normals (a rounded shoulder);
// sharper corners (a cylinder's rim) keep separate normals so the edge stays crisp.
const float kSmoothJointCos = std::cos(50.0f * kPi / 180.0f);

int ClampSegments(int segments) {
    return std::clamp(segments, 3, 256);
}

float Positive(float value) {
    return std::isfinite(value) ? std::abs(value) : 0.0f;
}

uint32_t AddVertex(Mesh& mesh, Vec3 position, Vec3 normal, Vec2 uv) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uv);
    return static_cast<uint32_t>(mesh.positions.size() - 1);
}

// Adds a triangle, swapping two corners when needed so that its winding agrees with `facing`.
void AddTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, Vec3 facing) {
    const Vec3& pa = mesh.positions[a];
    const Vec3 n = glm::cross(mesh.positions[b] - pa, mesh.positions[c] - pa);
    if (glm::dot(n, facing) < 0) {
        std::swap(b, c);
    }
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

void AddTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
    AddTriangle(mesh, a, b, c, mesh.normals[a] + mesh.normals[b] + mesh.normals[c]);
}

// A flat quad: corners in order around the edge, one normal.
void AddQuad(Mesh& mesh, const Vec3 (&corners)[4], Vec3 normal) {
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    uint32_t v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = AddVertex(mesh, corners[i], normal, uvs[i]);
    }
    AddTriangle(mesh, v[0], v[1], v[2], normal);
    AddTriangle(mesh, v[0], v[2], v[3], normal);
}

// One point of a lathe profile: distance along the axis and distance from it.
struct ProfilePoint {
    float axial;
    float radius;
};

// Revolves a profile about the Y axis (axisX false) or the X axis. The profile runs from the
// negative end of the axis round the outside to the positive end, so each segment's outward
// normal is its direction turned by a quarter towards the outside.
std::shared_ptr<Mesh> Lathe(const std::vector<ProfilePoint>& profile, int segments, bool axisX) {
    auto mesh = std::make_shared<Mesh>();
    const size_t count = profile.size();
    std::vector<Vec2> segmentNormals;  // (axial, radial) per segment
    std::vector<float> lengthAt(count, 0.0f);
    for (size_t i = 0; i + 1 < count; ++i) {
        const Vec2 d(profile[i + 1].axial - profile[i].axial,
                     profile[i + 1].radius - profile[i].radius);
        const float length = glm::length(d);
        segmentNormals.push_back(length > 0 ? Vec2(-d.y, d.x) / length : Vec2(0, 1));
        lengthAt[i + 1] = lengthAt[i] + length;
    }
    const float totalLength = std::max(lengthAt.back(), 1e-6f);
    auto place = [&](float axial, float radius, float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        return axisX ? Vec3(axial, radius * c, radius * s) : Vec3(radius * c, axial, radius * s);
    };
    auto turn = [&](Vec2 n, float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        return axisX ? Vec3(n.x, n.y * c, n.y * s) : Vec3(n.y * c, n.x, n.y * s);
    };
    // The normal a segment uses at one of its ends: shared with the neighbour when smooth.
    auto endNormal = [&](size_t segment, bool atStart) {
        const Vec2 own = segmentNormals[segment];
        const bool hasNeighbour = atStart ? segment > 0 : segment + 1 < segmentNormals.size();
        if (!hasNeighbour) {
            return own;
        }
        const Vec2 other = segmentNormals[atStart ? segment - 1 : segment + 1];
        return glm::dot(own, other) >= kSmoothJointCos ? glm::normalize(own + other) : own;
    };
    for (size_t seg = 0; seg + 1 < count; ++seg) {
        const ProfilePoint ends[2] = {profile[seg], profile[seg + 1]};
        if (ends[0].radius <= 0 && ends[1].radius <= 0) {
            continue;
        }
        const Vec2 normals2d[2] = {endNormal(seg, true), endNormal(seg, false)};
        std::vector<uint32_t> ring[2];
        for (int e = 0; e < 2; ++e) {
            const float v = lengthAt[seg + static_cast<size_t>(e)] / totalLength;
            for (int j = 0; j <= segments; ++j) {
                const float angle = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
                ring[e].push_back(AddVertex(*mesh, place(ends[e].axial, ends[e].radius, angle),
                                            turn(normals2d[e], angle),
                                            Vec2(static_cast<float>(j) / segments, v)));
            }
        }
        for (int j = 0; j < segments; ++j) {
            const uint32_t a = ring[0][j], b = ring[0][j + 1];
            const uint32_t c = ring[1][j + 1], d = ring[1][j];
            if (ends[0].radius <= 0) {
                AddTriangle(*mesh, a, c, d);
            } else if (ends[1].radius <= 0) {
                AddTriangle(*mesh, a, b, d);
            } else {
                AddTriangle(*mesh, a, b, c);
                AddTriangle(*mesh, a, c, d);
            }
        }
    }
    return mesh;
}

bool PositiveFinite(float value) {
    return std::isfinite(value) && value > 0;
}

}  // namespace

std::shared_ptr<Mesh> MeshBuilder::Box(Vec3 size) {
    const Vec3 h(Positive(size.x) / 2, Positive(size.y) / 2, Positive(size.z) / 2);
    auto mesh = std::make_shared<Mesh>();
    // Each face: its normal and two axes spanning it.
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        const Vec3 u = axes[(axis + 1) % 3] * h;
        const Vec3 v = axes[(axis + 2) % 3] * h;
        for (float sign : {1.0f, -1.0f}) {
            const Vec3 n = axes[axis] * sign;
            const Vec3 c = n * h;
            AddQuad(*mesh, {c - u - v, c + u - v, c + u + v, c - u + v}, n);
        }
    }
    return mesh;
}

std::shared_ptr<Mesh> MeshBuilder::Cylinder(float radius, float height, int segments) {
    const float r = Positive(radius), h = Positive(height) / 2;
    return Lathe({{-h, 0}, {-h, r}, {h, r}, {h, 0}}, ClampSegments(segments), false);
}

std::shared_ptr<Mesh> MeshBuilder::Plane(Vec2 size, int subdivisions) {
    const int n = std::clamp(subdivisions, 1, 256);
    const float w = Positive(size.x), d = Positive(size.y);
    auto mesh = std::make_shared<Mesh>();
    const Vec3 up(0, 1, 0);
    for (int iz = 0; iz <= n; ++iz) {
        for (int ix = 0; ix <= n; ++ix) {
            const float u = static_cast<float>(ix) / n, v = static_cast<float>(iz) / n;
            AddVertex(*mesh, Vec3((u - 0.5f) * w, 0, (v - 0.5f) * d), up, Vec2(u, 1 - v));
        }
    }
    const auto at = [n](int ix, int iz) { return static_cast<uint32_t>(iz * (n + 1) + ix); };
    for (int iz = 0; iz < n; ++iz) {
        for (int ix = 0; ix < n; ++ix) {
            AddTriangle(*mesh, at(ix, iz), at(ix + 1, iz), at(ix + 1, iz + 1), up);
            AddTriangle(*mesh, at(ix, iz), at(ix + 1, iz + 1), at(ix, iz + 1), up);
        }
    }
    return mesh;
}

std::shared_ptr<Mesh> MeshBuilder::Wheel(float radius, float width, int segments) {
    const float r = Positive(radius), w = Positive(width) / 2;
    const float shoulder = std::min(w * 0.35f, r * 0.15f);
    const float rim = r * 0.62f;     // where the tyre's sidewall meets the wheel rim
    const float recess = w * 0.25f;  // how far the hub sits inside the sidewall
    return Lathe({{-w + recess, 0},
                  {-w + recess, rim * 0.9f},
                  {-w, rim},
                  {-w, r - shoulder},
                  {-w + shoulder * 0.3f, r - shoulder * 0.3f},
                  {-w + shoulder, r},
                  {w - shoulder, r},
                  {w - shoulder * 0.3f, r - shoulder * 0.3f},
                  {w, r - shoulder},
                  {w, rim},
                  {w - recess, rim * 0.9f},
                  {w - recess, 0}},
                 ClampSegments(segments), true);
}

std::shared_ptr<Mesh> MeshBuilder::Arrow(float length, float width, float thickness) {
    const float l = Positive(length) / 2, hw = Positive(width) / 2, t = Positive(thickness) / 2;
    const float shaft = hw * 0.45f;
    const float headStart = l - Positive(length) * 0.4f;
    // The outline in the XZ plane, counter-clockwise seen from above (+Y), x right and z up.
    const std::vector<Vec2> outline = {{-shaft, -l},       {shaft, -l}, {shaft, headStart},
                                       {hw, headStart},    {0, l},      {-hw, headStart},
                                       {-shaft, headStart}};
    auto mesh = std::make_shared<Mesh>();
    const Vec2 uvScale(hw > 0 ? 0.5f / hw : 0, l > 0 ? 0.5f / l : 0);
    for (float sign : {1.0f, -1.0f}) {
        const Vec3 n(0, sign, 0);
        std::vector<uint32_t> v;
        for (const Vec2& p : outline) {
            v.push_back(AddVertex(*mesh, Vec3(p.x, sign * t, p.y), n,
                                  Vec2(p.x * uvScale.x + 0.5f, 0.5f - p.y * uvScale.y)));
        }
        AddTriangle(*mesh, v[0], v[1], v[2], n);  // the shaft
        AddTriangle(*mesh, v[0], v[2], v[6], n);
        AddTriangle(*mesh, v[5], v[3], v[4], n);  // the head
    }
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
        const Vec2 d = q - p;
        const float edge = glm::length(d);
        if (edge <= 0) {
            continue;
        }
        const Vec3 outward(d.y / edge, 0, -d.x / edge);  // right of a counter-clockwise edge
        AddQuad(*mesh,
                {Vec3(p.x, -t, p.y), Vec3(q.x, -t, q.y), Vec3(q.x, t, q.y), Vec3(p.x, t, p.y)},
                outward);
    }
    return mesh;
}

namespace {
constexpr int kSceneSphereSegments = 16;
}  // namespace

std::shared_ptr<Mesh> MeshBuilder::Sphere(float radius, int segments) {
    const float r = Positive(radius);
    const int n = ClampSegments(segments);
    const int rings = std::max(2, n / 2);
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        const float angle = kPi * static_cast<float>(i) / rings;  // from the bottom pole up
        profile.push_back({-r * std::cos(angle), i == 0 || i == rings ? 0 : r * std::sin(angle)});
    }
    auto mesh = Lathe(profile, n, false);
    // On a sphere the exact normal is the direction from the centre.
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
        const float length = glm::length(mesh->positions[i]);
        if (length > 0) {
            mesh->normals[i] = mesh->positions[i] / length;
        }
    }
    return mesh;
}

std::shared_ptr<Mesh> MeshBuilder::Quad(Vec2 size) {
    const float hx = Positive(size.x) / 2, hy = Positive(size.y) / 2;
    auto mesh = std::make_shared<Mesh>();
    const Vec3 n(0, 0, -1);
    // Texture row 0 is the image's top row, so v grows downwards.
    const uint32_t a = AddVertex(*mesh, Vec3(-hx, -hy, 0), n, Vec2(0, 1));
    const uint32_t b = AddVertex(*mesh, Vec3(hx, -hy, 0), n, Vec2(1, 1));
    const uint32_t c = AddVertex(*mesh, Vec3(hx, hy, 0), n, Vec2(1, 0));
    const uint32_t d = AddVertex(*mesh, Vec3(-hx, hy, 0), n, Vec2(0, 0));
    AddTriangle(*mesh, a, b, c, n);
    AddTriangle(*mesh, a, c, d, n);
    return mesh;
}

const std::vector<std::string>& MeshBuilder::PrimitiveNames() {
    static const std::vector<std::string> names = {"box",   "plane",  "cylinder", "wheel",
                                                   "arrow", "sphere", "quad"};
    return names;
}

std::shared_ptr<Mesh> MeshBuilder::Primitive(std::string_view name, Vec3 size, std::string& error) {
    auto need = [&](std::initializer_list<float> used) {
        for (float value : used) {
            if (!PositiveFinite(value)) {
                error = "primitive '" + std::string(name) + "' needs a positive size, got [" +
                        std::to_string(size.x) + ", " + std::to_string(size.y) + ", " +
                        std::to_string(size.z) + "]";
                return false;
            }
        }
        return true;
    };
    if (name == "box") {
        return need({size.x, size.y, size.z}) ? Box(size) : nullptr;
    }
    if (name == "plane") {
        return need({size.x, size.z}) ? Plane(Vec2(size.x, size.z)) : nullptr;
    }
    if (name == "cylinder") {
        return need({size.x, size.y}) ? Cylinder(size.x / 2, size.y) : nullptr;
    }
    if (name == "wheel") {
        return need({size.x, size.y}) ? Wheel(size.y / 2, size.x) : nullptr;
    }
    if (name == "arrow") {
        return need({size.x, size.y, size.z}) ? Arrow(size.z, size.x, size.y) : nullptr;
    }
    if (name == "sphere") {
        // Scenes use spheres for tree crowns and lamp globes, seen by the hundred: 16 segments
        // keep them round at a third of the triangles of the default.
        return need({size.x}) ? Sphere(size.x / 2, kSceneSphereSegments) : nullptr;
    }
    if (name == "quad") {
        return need({size.x, size.y}) ? Quad(Vec2(size.x, size.y)) : nullptr;
    }
    error = "unknown primitive '" + std::string(name) + "'";
    return nullptr;
}

std::shared_ptr<Mesh> MeshBuilder::SharedPrimitive(std::string_view name, Vec3 size,
                                                   std::string& error) {
    static std::map<std::tuple<std::string, float, float, float>, std::shared_ptr<Mesh>> cache;
    auto key = std::make_tuple(std::string(name), size.x, size.y, size.z);
    if (auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    auto mesh = Primitive(name, size, error);
    if (mesh) {
        // Kept for the whole run, one per size a scene asks for: without the slack the
        // vectors grew with (up to half again), a county's few thousand shapes take megabytes less.
        mesh->positions.shrink_to_fit();
        mesh->normals.shrink_to_fit();
        mesh->uvs.shrink_to_fit();
        mesh->colors.shrink_to_fit();
        mesh->indices.shrink_to_fit();
        mesh->SetAssetName(std::string(name));
        cache.emplace(std::move(key), mesh);
    }
    return mesh;
}

}  // namespace lockhaul
