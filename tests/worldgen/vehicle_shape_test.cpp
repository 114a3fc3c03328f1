#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "worldgen/vehicle_shape.hpp"

namespace lockhaul {
namespace {

struct ShapeCase {
    const char* name;
    std::function<Mesh()> make;
    Vec3 boundsMin, boundsMax;
    bool closed;
};

Vec3 Face(const Mesh& mesh, size_t triangle) {
    const Vec3& a = mesh.positions[mesh.indices[triangle * 3]];
    const Vec3& b = mesh.positions[mesh.indices[triangle * 3 + 1]];
    const Vec3& c = mesh.positions[mesh.indices[triangle * 3 + 2]];
    return glm::cross(b - a, c - a);
}

// Six times the enclosed volume, positive when the faces are wound outward.
float SignedVolume(const Mesh& mesh) {
    float volume = 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        volume += glm::dot(
            mesh.positions[mesh.indices[i]],
            glm::cross(mesh.positions[mesh.indices[i + 1]], mesh.positions[mesh.indices[i + 2]]));
    }
    return volume / 6;
}

// Every edge (by position, rounded to 0.1 mm) is crossed once each way: no holes, no folds.
int OpenEdges(const Mesh& mesh) {
    auto key = [](const Vec3& p) {
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f),
                               std::lround(p.z * 1e4f));
    };
    std::map<std::pair<decltype(key(Vec3())), decltype(key(Vec3()))>, int> edges;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const auto from = key(mesh.positions[mesh.indices[i + k]]);
            const auto to = key(mesh.positions[mesh.indices[i + (k + 1) % 3]]);
            edges[{from, to}] += 1;
            edges[{to, from}] -= 1;
        }
    }
    int open = 0;
    for (const auto& [edge, count] : edges) {
        open += count != 0 ? 1 : 0;
    }
    return open;
}

TEST(VehicleShape, EachShapeFillsItsBoundsWoundOutwardWithNormalsThatAgree) {
    const ShapeCase cases[] = {
        {"bevel box",
         [] {
             return VehicleShape::BevelBox({2.4f, 2.1f, 1.8f}, 0.15f);
         },
         {-1.2f, -1.05f, -0.9f},
         {1.2f, 1.05f, 0.9f},
         true},
        {"bevel deeper than the box allows",
         [] {
             return VehicleShape::BevelBox({1, 0.1f, 1}, 5);
         },
         {-0.5f, -0.05f, -0.5f},
         {0.5f, 0.05f, 0.5f},
         true},
        {"plain box",
         [] {
             return VehicleShape::BevelBox({1, 2, 3}, 0);
         },
         {-0.5f, -1, -1.5f},
         {0.5f, 1, 1.5f},
         true},
        {"arch",
         [] { return VehicleShape::Arch(0.6f, 0.1f, 0.5f, 4); },
         {-0.25f, 0, -0.7f},
         {0.25f, 0.7f, 0.7f},
         true},
        {"ring",
         [] { return VehicleShape::Ring(0.2f, 0.04f, 16); },
         {-0.22f, -0.22f, -0.02f},
         {0.22f, 0.22f, 0.02f},
         true},
        {"tube",
         [] { return VehicleShape::Tube(0.1f, 0.3f, 4); },
         {-0.1f, -0.15f, -0.1f},
         {0.1f, 0.15f, 0.1f},
         true},
        // Open inside the sidewalls, where the hub closes it.
        {"tyre",
         [] { return VehicleShape::Tyre(0.5f, 0.4f, 12); },
         {-0.2f, -0.5f, -0.5f},
         {0.2f, 0.5f, 0.5f},
         false},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh mesh = c.make();
        ASSERT_FALSE(mesh.indices.empty());
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(mesh.boundsMin()[axis], c.boundsMin[axis], 2e-3f) << "axis " << axis;
            EXPECT_NEAR(mesh.boundsMax()[axis], c.boundsMax[axis], 2e-3f) << "axis " << axis;
        }
        // A face turned the wrong way is culled from the side it should be seen from.
        int disagreeing = 0;
        for (size_t t = 0; t < mesh.triangleCount(); ++t) {
            const Vec3 face = Face(mesh, t);
            ASSERT_GT(glm::length(face), 0) << "a triangle with no area";
            for (int k = 0; k < 3; ++k) {
                disagreeing += glm::dot(face, mesh.normals[mesh.indices[t * 3 + k]]) <= 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(disagreeing, 0);
        if (c.closed) {
            EXPECT_EQ(OpenEdges(mesh), 0);
            EXPECT_GT(SignedVolume(mesh), 0);
        }
    }
}

TEST(VehicleShape, BevelsCutTheEdgesAndNothingElse) {
    const Vec3 size(2, 1, 3);
    const float b = 0.1f;
    EXPECT_NEAR(SignedVolume(VehicleShape::BevelBox(size, 0)), 6, 1e-4f);
    // Each edge loses a prism b * b / 2 across along its whole length; at each corner the
    // three prisms overlap and the corner's own cut takes a little more: 2 b^3 / 3 less in all.
    const float edges = 4 * (size.x + size.y + size.z) * b * b / 2;
    const float corners = 8 * (2 * b * b * b / 3);
    EXPECT_NEAR(SignedVolume(VehicleShape::BevelBox(size, b)), 6 - edges + corners, 1e-4f);
}

TEST(VehicleShape, APaneIsSeenFromTheSideItFacesOnly) {
    const struct {
        int axis, facing;
        Vec3 normal;
    } cases[] = {{2, 1, {0, 0, 1}}, {2, -1, {0, 0, -1}}, {0, 1, {1, 0, 0}}, {0, -1, {-1, 0, 0}}};
    for (const auto& c : cases) {
        const Mesh pane = VehicleShape::Pane(1.2f, 0.8f, c.axis, c.facing);
        ASSERT_EQ(pane.triangleCount(), 2u);
        for (size_t t = 0; t < 2; ++t) {
            EXPECT_GT(glm::dot(Face(pane, t), c.normal), 0)
                << "axis " << c.axis << " facing " << c.facing;
        }
        const Vec3 extent = pane.boundsMax() - pane.boundsMin();
        EXPECT_FLOAT_EQ(extent[c.axis], 0);
        EXPECT_FLOAT_EQ(extent.y, c.axis == 1 ? 0 : 0.8f);
    }
}

TEST(VehicleShape, ObjTextReadsBackAsTheSameMesh) {
    const Mesh arch = VehicleShape::Arch(0.58f, 0.07f, 0.57f, 5);
    std::string error;
    const auto back = Mesh::ParseObj(VehicleShape::ObjText(arch), error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->triangleCount(), arch.triangleCount());
    for (size_t i = 0; i < arch.indices.size(); ++i) {
        const Vec3 p = arch.positions[arch.indices[i]], q = back->positions[back->indices[i]];
        EXPECT_LT(glm::length(p - q), 1e-4f) << "corner " << i;
        EXPECT_LT(glm::length(arch.normals[arch.indices[i]] - back->normals[back->indices[i]]),
                  1e-3f)
            << "corner " << i;
    }
    EXPECT_EQ(VehicleShape::ObjText(arch), VehicleShape::ObjText(arch));
}

}  // namespace
}  // namespace lockhaul
