/*
 * Tests the shape maker by measuring its meshes with separate geometry instead of comparing stored
 * vertices. Face, SignedVolume and OpenEdges work from positions and indices alone, so they can
 * show up wrong winding, holes and stored normals that disagree with the surface. A table of
 * shapes goes through these checks first; further tests then cover bevel volume, panes, window
 * placement, joining of parts and the round trip through OBJ text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "worldgen/vehicle_shape.hpp"

namespace lockhaul {
namespace {

// One row of the shape table. make is called inside the loop, so a failure there is reported under
// the row's name. closed is false for a shape with intended openings, which skips the edge and
// volume checks.
struct ShapeCase {
    const char* name;
    std::function<Mesh()> make;
    Vec3 boundsMin, boundsMax;
    bool closed;
};

// The cross product of two sides, left at its own length: the direction follows the winding and
// the length is twice the area. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), facing +Z with
// area 0.5. Callers that compare angles must normalize it first.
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
        // Each term belongs to the tetrahedron between the origin and one face, positive when the
        // face looks away from the origin. What lies outside the body cancels out, so the origin
        // may be anywhere, but only if the mesh is closed.
        volume += glm::dot(
            mesh.positions[mesh.indices[i]],
            glm::cross(mesh.positions[mesh.indices[i + 1]], mesh.positions[mesh.indices[i + 2]]));
    }
    // The triple products add up to six times the volume, so what is returned is the volume
    // itself: 6 for a box of 1 by 2 by 3.
    return volume / 6;
}

// Every edge (by position, rounded to 0.1 mm) is crossed once each way: no holes, no folds.
int OpenEdges(const Mesh& mesh) {
    // Matches corners by place and not by index, because faces with their own normals keep
    // separate copies of a shared corner. Whole numbers also make a dependable map key: 0.05004
    // and 0.05 both become 500.
    auto key = [](const Vec3& p) {
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f),
                               std::lround(p.z * 1e4f));
    };
    std::map<std::pair<decltype(key(Vec3())), decltype(key(Vec3()))>, int> edges;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const auto from = key(mesh.positions[mesh.indices[i + k]]);
            const auto to = key(mesh.positions[mesh.indices[i + (k + 1) % 3]]);
            // Neighbours with the same winding walk their shared edge in opposite directions. The
            // first, going A to B, sets AB to +1 and BA to -1; the second, going B to A, brings
            // both back to 0. A hole, or a neighbour wound the other way, leaves a remainder.
            edges[{from, to}] += 1;
            edges[{to, from}] -= 1;
        }
    }
    // Each open edge is counted twice, once for either direction, so a lone triangle gives 6. The
    // caller compares with zero, where this makes no difference.
    int open = 0;
    for (const auto& [edge, count] : edges) {
        open += count != 0 ? 1 : 0;
    }
    return open;
}

TEST(VehicleShape, EachShapeFillsItsBoundsWoundOutwardWithNormalsThatAgree) {
    // The bounds follow from the arguments. The arch's inner radius 0.6 and thickness 0.1 reach
    // 0.7; the ring's 0.2 plus half of 0.04 reaches 0.22; the steering wheel's 0.17 plus half of
    // 0.03 reaches 0.185.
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
             // A bevel of 5 cannot fit a box 0.1 thick. It has to be cut down so that the box
             // keeps its bounds and no triangle collapses.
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
        {"taper leaning back",
         [] {
             // The top, 1.2 by 1 and moved 0.3 back, covers z from -0.8 to 0.2. That stays over
             // the foot, so the foot alone sets the bounds.
             return VehicleShape::Tapered({{1.6f, 0.5f, 2}, 1.2f, 1, -0.3f});
         },
         {-0.8f, -0.25f, -1},
         {0.8f, 0.25f, 1},
         true},
        {"taper wider at the top",
         [] {
             // Here the top overhangs the foot, so 0.44 and 0.24 set the bounds, not 0.34 and 0.2.
             return VehicleShape::Tapered({{0.34f, 0.56f, 0.2f}, 0.44f, 0.24f, 0});
         },
         {-0.22f, -0.28f, -0.12f},
         {0.22f, 0.28f, 0.12f},
         true},
        {"steering wheel",
         [] { return VehicleShape::SteeringWheel(0.17f, 0.03f, 16); },
         {-0.185f, -0.185f, -0.03f},
         {0.185f, 0.185f, 0.03f},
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
        // One normal for each position. The loop below uses the same index for both lists, so this
        // must hold before it runs.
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
                // Only the sign counts, since normals on a curved surface may lean away from the
                // flat face. A right angle gives 0 and is counted as wrong too.
                disagreeing += glm::dot(face, mesh.normals[mesh.indices[t * 3 + k]]) <= 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(disagreeing, 0);
        if (c.closed) {
            // Checked before the volume, which means nothing for a mesh with holes.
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
    // With b = 0.1 the edges take 4 * 6 * 0.01 / 2 = 0.12 and the corners give back about 0.0053,
    // leaving 5.8853 of the full 6.
    EXPECT_NEAR(SignedVolume(VehicleShape::BevelBox(size, b)), 6 - edges + corners, 1e-4f);
}

TEST(VehicleShape, APaneIsSeenFromTheSideItFacesOnly) {
    // Axis 2 is Z and axis 0 is X; facing picks the side. The normals are written out by hand, so
    // they do not depend on how Pane works them out.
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
        // A pane has no thickness, so its bounds meet on the axis it faces, while 0.8 remains the
        // upright size whichever way it is turned.
        EXPECT_FLOAT_EQ(extent[c.axis], 0);
        EXPECT_FLOAT_EQ(extent.y, c.axis == 1 ? 0 : 0.8f);
    }
}

// Each window lies on its face of the glasshouse, a few millimetres out, inside the face's
// edges, and faces away from the glasshouse, so it shows from outside and never through it.
TEST(VehicleShape, WindowsSitJustOutsideTheGlasshouseFacesAndFaceOut) {
    // The same taper makes both meshes. The windows are measured against this body, so the two
    // must not drift apart.
    const VehicleShape::Taper taper{{1.5f, 0.5f, 2}, 1.2f, 1.1f, -0.3f};
    const Mesh body = VehicleShape::Tapered(taper);
    const Mesh windows = VehicleShape::Windows(taper, 0.07f);
    // Front, back, and two a side.
    ASSERT_EQ(windows.triangleCount(), 12u);
    for (size_t t = 0; t < windows.triangleCount(); ++t) {
        const Vec3 normal = glm::normalize(Face(windows, t));
        for (int k = 0; k < 3; ++k) {
            const Vec3 p = windows.positions[windows.indices[t * 3 + k]];
            // The body's face it lies on: the one whose plane it is nearest, outside it.
            float nearest = 1e9f;
            Vec3 faceNormal(0);
            for (size_t f = 0; f < body.triangleCount(); ++f) {
                const Vec3 n = glm::normalize(Face(body, f));
                // The signed distance from the face's plane, positive on the outer side. The
                // face's first corner serves as a point of the plane.
                const float out = glm::dot(p - body.positions[body.indices[f * 3]], n);
                // Chosen by absolute distance but kept with its sign. A corner 0.004 in front of
                // one plane and 0.3 behind another keeps 0.004; one sunk 0.004 into its face keeps
                // -0.004 and fails the check below.
                if (std::abs(out) < std::abs(nearest)) {
                    nearest = out;
                    faceNormal = n;
                }
            }
            EXPECT_GT(nearest, 0.001f) << "window " << t << " is not in front of its face";
            EXPECT_LT(nearest, 0.01f) << "window " << t << " stands off its face";
            // 0.999 allows a tilt of about 2.6 degrees, enough for rounding but not for a window
            // that belongs to another face.
            EXPECT_GT(glm::dot(normal, faceNormal), 0.999f) << "window " << t;
            for (int axis = 0; axis < 3; ++axis) {
                // The extra centimetre makes room for the gap between a window and its face, which
                // may carry it slightly past the body's bounds.
                EXPECT_GT(p[axis], body.boundsMin()[axis] - 0.01f);
                EXPECT_LT(p[axis], body.boundsMax()[axis] + 0.01f);
            }
        }
    }
    // The frame shows above and below every window: none reaches the roof or the foot.
    for (const Vec3& p : windows.positions) {
        // The glasshouse is 0.5 high around zero, so its edges are at 0.25 and at least 0.03 of
        // frame must remain.
        EXPECT_LT(std::abs(p.y), 0.25f - 0.03f);
    }
}

// The x positions prove the order. A quarter turn about Y takes +Z to +X, so a part that is turned
// and then moved stands at x = 5; moved first, it would have swung round to z = -5.
TEST(VehicleShape, AppendTurnsThenMovesAPart) {
    Mesh mesh = VehicleShape::Pane(1, 1, 2, 1);
    VehicleShape::Append(mesh, VehicleShape::Pane(1, 1, 2, 1), Vec3(5, 0, 0), Vec3(0, 90, 0));
    ASSERT_EQ(mesh.triangleCount(), 4u);
    // The copy, turned a quarter to the right, faces +X and stands about x = 5.
    for (size_t t = 2; t < 4; ++t) {
        EXPECT_GT(glm::dot(glm::normalize(Face(mesh, t)), Vec3(1, 0, 0)), 0.999f);
    }
    // A pane has 4 corners, so the copy's begin at 4. The stored normals must turn with the
    // positions, or the part would be lit as if it still faced +Z.
    for (size_t i = 4; i < mesh.positions.size(); ++i) {
        EXPECT_NEAR(mesh.positions[i].x, 5.0f, 1e-5f);
        EXPECT_GT(glm::dot(mesh.normals[i], Vec3(1, 0, 0)), 0.999f);
    }
    // The copy's indices have to be raised by the 4 corners already there; left as they were, they
    // would draw the first pane twice.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_LT(mesh.indices[i], 4u) << "the first part keeps its corners";
        EXPECT_GE(mesh.indices[i + 6], 4u) << "the second part's corners come after";
    }
}

TEST(VehicleShape, ObjTextReadsBackAsTheSameMesh) {
    const Mesh arch = VehicleShape::Arch(0.58f, 0.07f, 0.57f, 5);
    std::string error;
    const auto back = Mesh::ParseObj(VehicleShape::ObjText(arch), error);
    ASSERT_TRUE(back) << error;
    // Equal counts make it valid to use one index for both meshes in the loop below.
    ASSERT_EQ(back->triangleCount(), arch.triangleCount());
    for (size_t i = 0; i < arch.indices.size(); ++i) {
        // Follows the indices instead of comparing the position lists, since reading OBJ may
        // number the corners differently and still give the same triangles.
        const Vec3 p = arch.positions[arch.indices[i]], q = back->positions[back->indices[i]];
        EXPECT_LT(glm::length(p - q), 1e-4f) << "corner " << i;
        EXPECT_LT(glm::length(arch.normals[arch.indices[i]] - back->normals[back->indices[i]]),
                  1e-3f)
            << "corner " << i;
    }
    // The text must not vary between calls, because committed meshes are compared with freshly
    // made text character by character.
    EXPECT_EQ(VehicleShape::ObjText(arch), VehicleShape::ObjText(arch));
}

}  // namespace
}  // namespace lockhaul
