/*
 * Feeds OBJ text to the mesh parser and checks either the arrays it builds or the message it
 * leaves. A failed parse gives an empty result and an error naming the line at fault, and loading
 * by asset name puts the file name in front of that.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/asset.hpp"
#include "platform/engine/mesh.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul {
namespace {

TEST(RenderMesh, ObjFacesBecomeTrianglesSharingCorners) {
    std::string error;
    const auto mesh = Mesh::ParseObj(
        "# a unit square, as a quad and with texture corners\n"
        "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "f 1/1 2/2 3/3 4/4\n",
        error);
    ASSERT_TRUE(mesh) << error;
    // The quad becomes two triangles over the same four corners, so each array holds four entries
    // and not six.
    EXPECT_EQ(mesh->triangleCount(), 2u);
    EXPECT_EQ(mesh->positions.size(), 4u);
    EXPECT_EQ(mesh->uvs.size(), 4u);
    ASSERT_EQ(mesh->normals.size(), 4u);
    // Normals missing from the file follow the winding (cross(b - a, c - a)).
    for (const Vec3& n : mesh->normals) {
        // For the first three corners b - a = (1, 0, 0) and c - a = (1, 0, 1), whose cross product
        // is (0, -1, 0).
        EXPECT_NEAR(n.y, -1.0f, 1e-5f);
    }
}

TEST(RenderMesh, ObjNegativeIndicesCountFromTheEnd) {
    std::string error;
    const auto mesh = Mesh::ParseObj("v 0 0 0\nv 0 1 0\nv 1 0 0\nf -3 -2 -1\n", error);
    ASSERT_TRUE(mesh) << error;
    // With three vertices, -3 is the first and -1 the last, so the file's order is kept.
    EXPECT_EQ(mesh->positions[2], Vec3(1, 0, 0));
}

TEST(RenderMesh, MalformedObjNamesTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Indices start at 1, so 0 is refused and 4 is past three vertices; 5 and 9 point into texture
    // and normal lists that are empty.
    const Case cases[] = {
        {"v 0 0\n", "line 1: expected 3 numbers"},
        {"v 0 0 zero\n", "line 1: expected 3 numbers"},
        {"v 0 0 0\nvt 1\n", "line 2: expected 2 numbers"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "line 4: bad face corner '4'"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "line 4: bad face corner '0'"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/5 2 3\n", "line 4: bad face corner '1/5'"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//9 2 3\n", "line 4: bad face corner '1//9'"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face needs at least three corners"},
        {"v 0 0 0\n# nothing else\n", "no faces"},
        {"", "no faces"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Mesh::ParseObj(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(RenderMesh, LoadingByNameRefusesUnsafeNamesAndNamesTheFile) {
    testing::TempAssets assets;
    assets.Write("meshes/broken.obj", "v 1 2\n");
    std::string error;
    EXPECT_FALSE(Mesh::LoadAsset("broken", error));
    EXPECT_EQ(error, "broken.obj: line 1: expected 3 numbers");
    for (const char* name : {"../scenes/x", "/etc/passwd", "", "missing"}) {
        // Cleared for each name, or the previous message would satisfy the check below.
        error.clear();
        EXPECT_FALSE(Mesh::LoadAsset(name, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

}  // namespace
}  // namespace lockhaul
