/*
 * Checks the geometry that MeshBuilder generates; nothing is drawn. A table of shapes goes through
 * one parameterised test, which compares triangle count and bounds and then walks the triangles to
 * see that indices, normals and winding agree. Separate tests look at what bounds cannot tell,
 * such as which axis a wheel turns about or which way an arrow points. The rest ask for primitives
 * by name: how a size is read, how a bad request is reported through the error string, and how
 * equal requests share one mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/render/mesh_builder.hpp"

namespace lockhaul {
namespace {

// One row of the shape table. The mesh is held as a function so that it is built while its test
// runs, not while the table is being registered. PrintTo lets GoogleTest print the row's name in
// place of the raw bytes of the struct.
struct BuiltCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> build;
    size_t triangles;
    Vec3 boundsMin;
    Vec3 boundsMax;
    bool convex;  // every normal points away from the centre
    friend void PrintTo(const BuiltCase& c, std::ostream* os) { *os << c.name; }
};

// Compares one component at a time, so a failure names the shape, the bound and the axis. The
// tolerance of 1e-4 leaves room for float rounding.
void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what, const char* name) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << name << " " << what << "[" << i << "]";
    }
}

class MeshBuilderShapes : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(MeshBuilderShapes, CountsBoundsAndOutwardFrontFaces) {
    const BuiltCase& c = GetParam();
    const auto mesh = c.build();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->triangleCount(), c.triangles) << c.name;
    // A mismatch has to stop the test here, because the triangle loop reads normals with indices
    // it has only checked against the positions.
    ASSERT_EQ(mesh->normals.size(), mesh->positions.size()) << c.name;
    ASSERT_EQ(mesh->uvs.size(), mesh->positions.size()) << c.name;
    ExpectNear(mesh->boundsMin(), c.boundsMin, "min", c.name);
    ExpectNear(mesh->boundsMax(), c.boundsMax, "max", c.name);
    for (const Vec3& n : mesh->normals) {
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f) << c.name;
    }
    const Vec3 centre = (mesh->boundsMin() + mesh->boundsMax()) * 0.5f;
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
        const uint32_t i0 = mesh->indices[t], i1 = mesh->indices[t + 1], i2 = mesh->indices[t + 2];
        ASSERT_LT(std::max({i0, i1, i2}), mesh->positions.size()) << c.name;
        const Vec3 a = mesh->positions[i0], b = mesh->positions[i1], d = mesh->positions[i2];
        // The length of this cross product is twice the triangle's area. Zero means that corners
        // coincide or lie on one line, and the dot products below would then say nothing about
        // direction.
        const Vec3 face = glm::cross(b - a, d - a);
        ASSERT_GT(glm::length(face), 0.0f) << c.name << " degenerate triangle " << t / 3;
        const Vec3 vertexNormals = mesh->normals[i0] + mesh->normals[i1] + mesh->normals[i2];
        // The winding the renderer treats as front agrees with the normals.
        EXPECT_GT(glm::dot(face, vertexNormals), 0.0f) << c.name << " triangle " << t / 3;
        if (c.convex) {
            // The centroid, seen from the middle of the bounds, must lie on the side the face
            // points to. Outward faces of a concave shape can fail this, so a row can switch it
            // off.
            EXPECT_GE(glm::dot(face, (a + b + d) / 3.0f - centre), 0.0f)
                << c.name << " triangle " << t / 3 << " faces inwards";
        }
    }
}

// The counts are written to show the structure. A cylinder has two side triangles and one in each
// cap per segment, 16 * 4 = 64. The arrow's outline has 7 edges, so 14 side triangles join 3 on
// top and 3 below. The sphere has one triangle at each pole and 4 rings of two for each of its 12
// segments, 120 in all. A cylinder asked for with one segment gets three, with corners at x 1,
// -0.5 and -0.5, hence its lopsided bounds.
INSTANTIATE_TEST_SUITE_P(
    RenderMeshBuilder, MeshBuilderShapes,
    ::testing::Values(BuiltCase{"box",
                                [] {
                                    return MeshBuilder::Box({2, 4, 6});
                                },
                                12,
                                {-1, -2, -3},
                                {1, 2, 3},
                                true},
                      BuiltCase{"box with negative size",
                                [] {
                                    // The sign of a size must not matter: bounds and count equal
                                    // those of the row above, and the faces still point outwards,
                                    // which scaling by a negative number alone would reverse.
                                    return MeshBuilder::Box({-2, 4, 6});
                                },
                                12,
                                {-1, -2, -3},
                                {1, 2, 3},
                                true},
                      BuiltCase{"cylinder",
                                [] { return MeshBuilder::Cylinder(0.5f, 2, 16); },
                                16 * 4,
                                {-0.5f, -1, -0.5f},
                                {0.5f, 1, 0.5f},
                                true},
                      BuiltCase{"plane",
                                [] {
                                    // Three divisions each way make 9 cells of two triangles, 18.
                                    // The two sizes run along x and z, with the surface at y 0.
                                    return MeshBuilder::Plane({10, 4}, 3);
                                },
                                18,
                                {-5, 0, -2},
                                {5, 0, 2},
                                false},
                      BuiltCase{"arrow",
                                [] { return MeshBuilder::Arrow(2, 1, 0.2f); },
                                3 * 2 + 7 * 2,
                                {-0.5f, -0.1f, -1},
                                {0.5f, 0.1f, 1},
                                false},
                      BuiltCase{"sphere",
                                [] { return MeshBuilder::Sphere(1.5f, 12); },
                                12 * (2 + 4 * 2),
                                {-1.5f, -1.5f, -1.5f},
                                {1.5f, 1.5f, 1.5f},
                                true},
                      BuiltCase{"quad",
                                [] {
                                    return MeshBuilder::Quad({2, 1});
                                },
                                2,
                                {-1, -0.5f, 0},
                                {1, 0.5f, 0},
                                false},
                      BuiltCase{"segments clamped",
                                [] { return MeshBuilder::Cylinder(1, 1, 1); },
                                3 * 4,
                                {-0.5f, -0.5f, -0.8660254f},
                                {1, 0.5f, 0.8660254f},
                                true},
                      BuiltCase{"wheel",
                                [] { return MeshBuilder::Wheel(0.5f, 0.3f, 20); },
                                (9 * 2 + 2) * 20,
                                {-0.15f, -0.5f, -0.5f},
                                {0.15f, 0.5f, 0.5f},
                                false}),
    [](const ::testing::TestParamInfo<BuiltCase>& param) {
        std::string name = param.param.name;
        for (char& ch : name) {
            // GoogleTest accepts only letters, digits and underscores in these names, so "box with
            // negative size" becomes "box_with_negative_size". The cast matters because isalnum is
            // undefined for negative char values.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

TEST(RenderMeshBuilder, WheelTurnsAboutXAndFitsItsSize) {
    const auto wheel = MeshBuilder::Wheel(0.5f, 0.3f, 20);
    ExpectNear(wheel->boundsMin(), {-0.15f, -0.5f, -0.5f}, "min", "wheel");
    ExpectNear(wheel->boundsMax(), {0.15f, 0.5f, 0.5f}, "max", "wheel");
    // Every point keeps its distance from the X axis under a turn about X: a wheel, not a disc
    // on another axis.
    float treadVertices = 0;
    for (size_t i = 0; i < wheel->positions.size(); ++i) {
        const Vec3 p = wheel->positions[i];
        // The hypotenuse of y and z is the distance from the X axis, so this picks the points at
        // the full radius of 0.5, with a little slack.
        if (std::hypot(p.y, p.z) > 0.499f) {
            ++treadVertices;
            // On the tread, the normal points away from the axle.
            EXPECT_GT(glm::dot(wheel->normals[i], Vec3(0, p.y, p.z)), 0.0f);
        }
    }
    // Shows that the loop did check something; with no point at the full radius it would have
    // passed in silence.
    EXPECT_GT(treadVertices, 0);
}

TEST(RenderMeshBuilder, ArrowPointsAlongForward) {
    const auto arrow = MeshBuilder::Arrow(4, 2, 0.5f);
    // The tip is the one point at the front, on the centre line; the tail is as wide as the shaft.
    float tipX = 10, tailHalfWidth = 0;
    for (const Vec3& p : arrow->positions) {
        // The arrow is 4 long and centred, so its ends are at z 2 and -2. tipX keeps its starting
        // value of 10, and fails the check below, unless a vertex is found at the front.
        if (p.z > 1.999f) {
            tipX = p.x;
        }
        if (p.z < -1.999f) {
            tailHalfWidth = std::max(tailHalfWidth, std::abs(p.x));
        }
    }
    EXPECT_FLOAT_EQ(tipX, 0.0f);
    EXPECT_LT(tailHalfWidth, 1.0f);
}

TEST(RenderMeshBuilder, PrimitivesByNameFitTheirSize) {
    struct Case {
        const char* name;
        Vec3 size;
        Vec3 extent;  // boundsMax - boundsMin
    };
    // Shows which parts of the size each primitive reads. The plane ignores y, the cylinder takes
    // its diameter from x and its height from y, the wheel takes its width from x and its diameter
    // from y, and the sphere uses x alone, so zeros in the parts a shape ignores are accepted.
    const Case cases[] = {
        {"box", {1, 2, 3}, {1, 2, 3}},         {"plane", {8, 5, 3}, {8, 0, 3}},
        {"cylinder", {2, 3, 9}, {2, 3, 2}},    {"wheel", {0.4f, 1.2f, 7}, {0.4f, 1.2f, 1.2f}},
        {"arrow", {1, 0.2f, 3}, {1, 0.2f, 3}}, {"sphere", {2, 0, 0}, {2, 2, 2}},
        {"quad", {3, 1, 0}, {3, 1, 0}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto mesh = MeshBuilder::Primitive(c.name, c.size, error);
        ASSERT_TRUE(mesh) << c.name << ": " << error;
        ExpectNear(mesh->boundsMax() - mesh->boundsMin(), c.extent, "extent", c.name);
    }
}

TEST(RenderMeshBuilder, BadPrimitiveRequestsAreErrors) {
    struct Case {
        const char* name;
        Vec3 size;
        const char* error;
    };
    // One bad component is enough for a refusal, and NaN and infinity count as not positive.
    const Case cases[] = {
        {"teapot", {1, 1, 1}, "unknown primitive 'teapot'"},
        {"box", {1, 0, 1}, "primitive 'box' needs a positive size"},
        {"cylinder", {NAN, 1, 1}, "primitive 'cylinder' needs a positive size"},
        {"sphere", {INFINITY, 1, 1}, "primitive 'sphere' needs a positive size"},
        {"", {1, 1, 1}, "unknown primitive ''"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(MeshBuilder::Primitive(c.name, c.size, error)) << c.name;
        // Searching backwards from position 0 can match only at the start, so the message may
        // carry on after the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    }
}

TEST(RenderMeshBuilder, SharedPrimitivesAreBuiltOncePerNameAndSize) {
    std::string error;
    const auto a = MeshBuilder::SharedPrimitive("box", {1, 2, 3}, error);
    const auto b = MeshBuilder::SharedPrimitive("box", {1, 2, 3}, error);
    const auto c = MeshBuilder::SharedPrimitive("box", {1, 2, 4}, error);
    ASSERT_TRUE(a && c);
    // Comparing shared pointers compares addresses: the second request must return the very same
    // mesh, not merely an equal one.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_FALSE(MeshBuilder::SharedPrimitive("box", {0, 2, 3}, error));
}

}  // namespace
}  // namespace lockhaul
