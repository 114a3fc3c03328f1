/*
 * Checks how StaticBatcher joins renderers that stay still into chunks, and how RenderList draws
 * them. Each test builds a scene, gathers enough frames for the renderers to settle, then looks at
 * both the batcher's chunks and the draws of the frame. The first tests cover when a renderer
 * joins or leaves and which looks, textures and grid cells may share a chunk. Later ones cover the
 * order of triangles inside a chunk, which lets the main view and the shadow pass draw only parts
 * of it. State lives in the batcher from frame to frame, so the number of frames gathered matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_builder.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_list.hpp"
#include "platform/render/static_batcher.hpp"
#include "platform/render/texture.hpp"

namespace lockhaul {
namespace {

// Sets up an engine with one camera, called Eye, that later tests look up by name to move it. The
// long far clip keeps distant boxes in view.
class StaticBatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        GameObject* eye = engine.CreateObject("Eye");
        eye->transform().SetPosition({0, 20, -60});
        eye->transform().SetEulerAngles({15, 0, 0});
        eye->AddComponent<Camera>()->farClip = 2000;
    }
    void TearDown() override { Log::SetEcho(true); }

    MeshRenderer* AddBox(const std::string& name, Vec3 position, Color color = {1, 1, 1, 1}) {
        GameObject* object = engine.CreateObject(name);
        object->transform().SetPosition(position);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->primitive = "box";
        // Gives each box a material of its own, so a test can change one box's look without
        // touching the others. Boxes still merge when their materials are separate objects that
        // look alike.
        renderer->material = Material::Solid(color);
        return renderer;
    }
    // Gathers `count` frames through the batcher; returns the last.
    FrameView Collect(int count = 1) {
        FrameView frame;
        for (int i = 0; i < count; ++i) {
            // The batcher is handed in on each call and counts still frames as it goes, so
            // gathering a frame is what moves settling forward.
            frame = RenderList::Collect(engine, Quality(), &batcher);
        }
        return frame;
    }
    static RenderQuality Quality() {
        RenderQuality quality;
        quality.targetWidth = 640;
        quality.targetHeight = 360;
        return quality;
    }
    // Gathers `count` frames at a quality with shadows reaching `shadowDistance` metres.
    FrameView CollectWithShadows(float shadowDistance, int count) {
        RenderQuality quality = Quality();
        quality.shadows = true;
        quality.shadowMapSize = 256;
        quality.shadowDistance = shadowDistance;
        FrameView frame;
        for (int i = 0; i < count; ++i) {
            frame = RenderList::Collect(engine, quality, &batcher);
        }
        return frame;
    }
    const std::vector<MeshDraw>& Opaque(const FrameView& frame) {
        return frame.cameras.at(0).opaque;
    }
    // Draws of meshes that are some renderer's own (not a chunk).
    static int OwnDraws(const FrameView& frame) {
        int own = 0;
        for (const MeshDraw& draw : frame.cameras.at(0).opaque) {
            // A chunk of unparented boxes has its vertices in world space and is drawn with the
            // identity matrix, so any other matrix marks a renderer's own draw. A renderer
            // standing unturned at the origin would not be counted.
            own += draw.model != Mat4(1) ? 1 : 0;
        }
        return own;
    }
    size_t ChunkTriangles() const {
        size_t triangles = 0;
        for (const StaticBatcher::Chunk* chunk : batcher.chunks()) {
            // Indices before nearFirst hold the simplified far version of the same members. Only
            // those after it count, or members would be counted twice.
            triangles += (chunk->mesh->indices.size() - static_cast<size_t>(chunk->nearFirst)) / 3;
        }
        return triangles;
    }

    // The batcher is declared after the engine and so is destroyed before it, while the renderers
    // it has looked at still exist.
    Engine engine;
    StaticBatcher batcher;
    static constexpr size_t kBoxTriangles = 12;
};

TEST_F(StaticBatcherTest, StillBoxesOfOneLookInOneCellDrawAsOneMeshInWorldPlaces) {
    AddBox("A", {1, 0, 1}, {1, 0, 0, 1});
    AddBox("B", {5, 2, 3}, {1, 0, 1, 1})->color = {0.5f, 1, 1, 1};
    AddBox("C", {9, 0, 7});
    // Until they have stood still long enough, each draws from its own mesh (the three boxes as
    // instances of one call).
    FrameView frame = Collect(StaticBatcher::kSettleFrames - 1);
    ASSERT_EQ(Opaque(frame).size(), 1u);
    // The boxes have different materials, but only their colours differ, so they can already share
    // one instanced call.
    EXPECT_EQ(Opaque(frame)[0].instanceCount, 3);
    EXPECT_EQ(batcher.mergedCount(), 0);

    frame = Collect(2);
    ASSERT_EQ(Opaque(frame).size(), 1u);
    EXPECT_EQ(batcher.mergedCount(), 3);
    const Mesh& merged = *Opaque(frame)[0].mesh;
    // Three boxes of 12 triangles with three indices each make 108. The merged mesh holds more
    // than that, as it also has a far run.
    EXPECT_EQ(Opaque(frame)[0].indexCount, static_cast<int>(3 * kBoxTriangles * 3));
    // World coordinates: the bounds span the three unit boxes.
    EXPECT_EQ(merged.boundsMin(), Vec3(0.5f, -0.5f, 0.5f));
    EXPECT_EQ(merged.boundsMax(), Vec3(9.5f, 2.5f, 7.5f));
    // Each member's colour (material times tint) rides on its vertices.
    ASSERT_EQ(merged.colors.size(), merged.positions.size());
    const auto colorAt = [&](Vec3 near) {
        for (size_t i = 0; i < merged.positions.size(); ++i) {
            // A unit box's corners lie 0.866 m from its centre, so 0.9 reaches them and no vertex
            // of the other boxes. A result of 0 means that no vertex was found.
            if (glm::distance(merged.positions[i], near) < 0.9f) {
                return merged.colors[i];
            }
        }
        return 0u;
    };
    // Colours are packed with red in the lowest byte and alpha in the highest. For B, {1, 0, 1}
    // times {0.5, 1, 1} is {0.5, 0, 1}; half of 255 rounds up to 0x80, which gives 0xffff0080.
    EXPECT_EQ(colorAt({1, 0, 1}), 0xff0000ffu);
    EXPECT_EQ(colorAt({5, 2, 3}), 0xffff0080u);
    EXPECT_EQ(colorAt({9, 0, 7}), 0xffffffffu);
}

TEST_F(StaticBatcherTest, AMemberThatMovesIsDrawnOnItsOwnAtOnceAndWaitsLongerToMergeAgain) {
    MeshRenderer* moving = AddBox("Moving", {1, 0, 1});
    AddBox("Still", {4, 0, 4});
    Collect(StaticBatcher::kSettleFrames + 1);
    ASSERT_EQ(batcher.mergedCount(), 2);

    // One frame after the move the box must be out of the chunk. Drawing the old chunk for even
    // one more frame would show it in its former place.
    moving->transform().SetPosition({2, 0, 2});
    FrameView frame = Collect();
    EXPECT_EQ(batcher.mergedCount(), 1);
    EXPECT_EQ(ChunkTriangles(), kBoxTriangles) << "the chunk lost the box that moved";
    ASSERT_EQ(OwnDraws(frame), 1);
    // Drawn where it is now, not where it was merged.
    bool atNewPlace = false;
    for (const MeshDraw& draw : Opaque(frame)) {
        atNewPlace |= draw.model == moving->transform().localToWorldMatrix();
    }
    EXPECT_TRUE(atNewPlace);

    // The wait doubles after a move. These frames would have been enough the first time; the
    // further kSettleFrames below complete the longer wait.
    Collect(StaticBatcher::kSettleFrames + 1);
    EXPECT_EQ(batcher.mergedCount(), 1) << "a box that moved once waits twice as long";
    Collect(StaticBatcher::kSettleFrames);
    EXPECT_EQ(batcher.mergedCount(), 2);
}

TEST_F(StaticBatcherTest, AMemberSetToWhereItAlreadyWasEveryFrameStillMerges) {
    MeshRenderer* resting = AddBox("Resting", {1, 0, 1});
    AddBox("Still", {4, 0, 4});
    // What counts is whether the placement differs, not whether it was set. Otherwise a body that
    // is written back each frame would never settle.
    for (int i = 0; i < StaticBatcher::kSettleFrames + 1; ++i) {
        resting->transform().SetPosition({1, 0, 1});  // as physics writes back a sleeping body
        Collect();
    }
    EXPECT_EQ(batcher.mergedCount(), 2);
    resting->transform().SetPosition({1, 0.5f, 1});
    Collect();
    EXPECT_EQ(batcher.mergedCount(), 1) << "a real move still leaves";
}

TEST_F(StaticBatcherTest, SwitchedOffOrDestroyedMembersLeaveTheirChunk) {
    MeshRenderer* off = AddBox("Off", {1, 0, 1});
    MeshRenderer* gone = AddBox("Gone", {3, 0, 1});
    MeshRenderer* hidden = AddBox("Hidden", {5, 0, 1});
    AddBox("Stays", {7, 0, 1});
    Collect(StaticBatcher::kSettleFrames + 1);
    // Confirms that all four are merged first; without this the lower counts below could come from
    // boxes that never joined.
    ASSERT_EQ(ChunkTriangles(), 4 * kBoxTriangles);

    off->SetEnabled(false);
    hidden->gameObject().SetActive(false);
    engine.Destroy(&gone->gameObject());
    engine.Frame(1.0 / 60);
    Collect();
    EXPECT_EQ(ChunkTriangles(), kBoxTriangles);
    EXPECT_EQ(batcher.mergedCount(), 1);

    // A changed colour is a changed look: it leaves too, and shows its new colour on its own.
    for (MeshRenderer* renderer : engine.FindObjectsOfType<MeshRenderer>()) {
        renderer->color = {0, 1, 0, 1};
    }
    const FrameView frame = Collect();
    EXPECT_TRUE(batcher.chunks().empty());
    // Only Stays is left to draw, and with its new look it has to settle again before it can
    // merge.
    EXPECT_EQ(OwnDraws(frame), 1);
}

TEST_F(StaticBatcherTest, PartsStillOnAMovingParentRideOnItAsOneMeshAndAWheelThatTurnsDoesNot) {
    GameObject* car = engine.CreateObject("Car");
    // Makes each part a child of the car, so its local position is what stays still while the car
    // drives.
    const auto part = [&](const char* name, Vec3 at) {
        GameObject* object = engine.CreateObject(name, &car->transform());
        object->transform().SetLocalPosition(at);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->primitive = "box";
        return renderer;
    };
    part("Body", {0, 1, 0});
    part("Cab", {0, 2, 1});
    MeshRenderer* wheel = part("Wheel", {1, 0, 1});
    FrameView frame;
    // Every frame moves the car by half a metre and turns the wheel by 10 degrees. Body and cab
    // change their world placement but not their placement on the car, which is enough for them to
    // settle; the wheel changes both.
    for (int i = 0; i < StaticBatcher::kSettleFrames + 2; ++i) {
        car->transform().SetPosition({0.5f * static_cast<float>(i), 0, 0});
        wheel->transform().SetLocalEulerAngles({10.0f * static_cast<float>(i), 0, 0});
        frame = Collect();
    }
    EXPECT_EQ(batcher.mergedCount(), 2);
    ASSERT_EQ(Opaque(frame).size(), 2u) << "the body and cab as one, the wheel on its own";
    // The merged mesh follows the car: drawn at the car's placement, parts where they sit.
    const Mat4 carPlace = car->transform().localToWorldMatrix();
    bool ridesOnCar = false;
    for (const MeshDraw& draw : Opaque(frame)) {
        // Two boxes make 72 indices, which tells the merged draw from the wheel's 36. Its bounds
        // are in the car's space: the body at y 1 and the cab at y 2, z 1 span y 0.5 to 2.5 and z
        // -0.5 to 1.5.
        if (draw.indexCount == static_cast<int>(2 * kBoxTriangles * 3)) {
            ridesOnCar = draw.model == carPlace;
            EXPECT_EQ(draw.mesh->boundsMin(), Vec3(-0.5f, 0.5f, -0.5f));
            EXPECT_EQ(draw.mesh->boundsMax(), Vec3(0.5f, 2.5f, 1.5f));
        }
    }
    EXPECT_TRUE(ridesOnCar);

    // A part moving on the car leaves the car's mesh.
    car->transform().Find("Cab")->SetLocalPosition({0, 3, 1});
    Collect();
    // The body stays merged on its own; a chunk may shrink to one member.
    EXPECT_EQ(batcher.mergedCount(), 1);
}

// Which pairs of boxes share a chunk: only the same look in the same grid cell.
struct PairCase {
    const char* name;
    Vec3 secondAt;
    bool secondUnlit;
    int secondLayer;
    bool secondCastsShadows;
    // The number of chunks expected for the pair. Both boxes count as merged in every row, even
    // when each has a chunk to itself.
    size_t chunks;
};

class StaticBatcherPairTest : public StaticBatcherTest,
                              public ::testing::WithParamInterface<PairCase> {};

TEST_P(StaticBatcherPairTest, ChunksSplitByCellAndLook) {
    const PairCase& c = GetParam();
    AddBox("First", {1, 0, 1});
    MeshRenderer* second = AddBox("Second", c.secondAt);
    // Only the second box changes, and all before the first frame is gathered, so nothing here
    // counts as a later change of look that would restart the wait.
    second->material->lit = !c.secondUnlit;
    second->layer = c.secondLayer;
    second->castShadows = c.secondCastsShadows;
    Collect(StaticBatcher::kSettleFrames + 1);
    EXPECT_EQ(batcher.chunks().size(), c.chunks);
    EXPECT_EQ(batcher.mergedCount(), 2);
}

// Casting shadows does not split a chunk, because casters and others are kept apart inside it by
// their place in the index list. Lighting and layer do split it, as they hold for a whole draw.
// NextCell puts the second box 1 m past the cell's edge, while 20 and 30 m are still in the first
// cell.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaticBatcherPairTest,
    ::testing::Values(PairCase{"SameCellSameLook", {20, 0, 30}, false, 0, true, 1},
                      PairCase{"CastsNoShadow", {2, 0, 2}, false, 0, false, 1},
                      PairCase{
                          "NextCell", {StaticBatcher::kCellMetres + 1, 0, 1}, false, 0, true, 2},
                      PairCase{"Unlit", {2, 0, 2}, true, 0, true, 2},
                      PairCase{"OtherLayer", {2, 0, 2}, false, 5, true, 2},
                      PairCase{"SameCellOtherPlace", {2, 0, 2}, false, 0, true, 1}),
    [](const ::testing::TestParamInfo<PairCase>& row) { return std::string(row.param.name); });

std::shared_ptr<Texture> Picture(unsigned char red, bool repeat, int size = 2) {
    std::string error;
    // Fills all four channels of every pixel with the same value, so a 2x2 picture is 16 equal
    // bytes. Different values make pictures that can be told apart.
    auto texture = Texture::FromPixels(
        size, size, std::vector<unsigned char>(static_cast<size_t>(size * size) * 4, red), error);
    texture->repeat = repeat;
    return texture;
}

// Which textures share a chunk: repeating ones are layers of one array, so they do; a picture
// that stops at its edges cannot be a layer and keeps its own.
struct TexturePairCase {
    const char* name;
    bool firstRepeats;
    bool secondTextured;
    bool secondRepeats;
    size_t chunks;
};

class StaticBatcherTexturePairTest : public StaticBatcherTest,
                                     public ::testing::WithParamInterface<TexturePairCase> {};

TEST_P(StaticBatcherTexturePairTest, ChunksSplitByTexture) {
    const TexturePairCase& c = GetParam();
    AddBox("First", {1, 0, 1})->material->texture = Picture(10, c.firstRepeats);
    MeshRenderer* second = AddBox("Second", {3, 0, 1});
    if (c.secondTextured) {
        // The second picture is 4x4 and the first 2x2, so the row with two repeating pictures also
        // shows that sizes need not match to share an array.
        second->material->texture = Picture(200, c.secondRepeats, 4);
    }
    Collect(StaticBatcher::kSettleFrames + 1);
    EXPECT_EQ(batcher.chunks().size(), c.chunks);
    EXPECT_EQ(batcher.mergedCount(), 2);
}

// A box without a picture does not join a chunk that draws from the array, and each clamped
// picture needs a chunk of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaticBatcherTexturePairTest,
    ::testing::Values(TexturePairCase{"TwoRepeating", true, true, true, 1},
                      TexturePairCase{"RepeatingAndPlain", true, false, false, 2},
                      TexturePairCase{"RepeatingAndClamped", true, true, false, 2},
                      TexturePairCase{"TwoClamped", false, true, false, 2}),
    [](const ::testing::TestParamInfo<TexturePairCase>& row) {
        return std::string(row.param.name);
    });

TEST_F(StaticBatcherTest, ALayeredChunkNamesEachVertexsPictureAndDrawsFromTheArray) {
    auto red = Picture(200, true), green = Picture(30, true);
    AddBox("Red", {1, 0, 1})->material->texture = red;
    AddBox("Green", {6, 0, 1})->material->texture = green;
    AddBox("AlsoRed", {11, 0, 1})->material->texture = red;
    const FrameView frame = Collect(StaticBatcher::kSettleFrames + 1);
    ASSERT_EQ(Opaque(frame).size(), 1u);
    const MeshDraw& draw = Opaque(frame)[0];
    // Compares addresses: the draw points at the batcher's own array, which therefore has to
    // outlive the frame that uses it.
    EXPECT_EQ(draw.textureLayers, &batcher.textureLayers());
    EXPECT_EQ(draw.material->texture, nullptr) << "the array, not one picture";
    const TextureLayers& layers = batcher.textureLayers();
    // Three boxes but two pictures: the boxes that share red must also share its layer.
    ASSERT_EQ(layers.textures().size(), 2u);
    const Mesh& merged = *draw.mesh;
    ASSERT_EQ(merged.layers.size(), merged.positions.size());
    for (size_t i = 0; i < merged.positions.size(); ++i) {
        // The green box covers x 5.5 to 6.5 and its neighbours are 5 m away, so a distance of 1 m
        // tells its vertices from the rest.
        const bool onGreen = std::abs(merged.positions[i].x - 6) < 1;
        EXPECT_EQ(layers.textures().at(merged.layers[i]), onGreen ? green : red) << "vertex " << i;
    }
}

TEST_F(StaticBatcherTest, TheShadowPassDrawsOnlyAChunksCasters) {
    GameObject* sun = engine.CreateObject("Sun");
    sun->AddComponent<Light>();
    sun->transform().SetEulerAngles({50, 30, 0});
    // The caster is created between two boxes that cast nothing, so its triangles come first in
    // the chunk only if the batcher sorts them there.
    AddBox("Shade", {3, 0, 1})->castShadows = false;
    MeshRenderer* caster = AddBox("Caster", {1, 0, 1});
    AddBox("AlsoShade", {5, 0, 1})->castShadows = false;
    FrameView frame = CollectWithShadows(100, StaticBatcher::kSettleFrames + 1);
    ASSERT_EQ(batcher.chunks().size(), 1u);
    const StaticBatcher::Chunk& chunk = *batcher.chunks()[0];
    // One casting member is enough to set the flag for the whole chunk.
    EXPECT_TRUE(chunk.castShadows);
    ASSERT_EQ(frame.shadow.casters.size(), 1u);
    const MeshDraw& shadow = frame.shadow.casters[0];
    ASSERT_EQ(shadow.indexCount, static_cast<int>(kBoxTriangles * 3));
    for (int i = shadow.firstIndex; i < shadow.firstIndex + shadow.indexCount; ++i) {
        // The caster covers x 0.5 to 1.5; an index from either neighbour, at 3 or 5, would fall
        // outside the tolerance.
        EXPECT_NEAR(chunk.mesh->positions.at(chunk.mesh->indices.at(static_cast<size_t>(i))).x, 1,
                    0.6f);
    }
    ASSERT_EQ(Opaque(frame).size(), 1u);
    EXPECT_EQ(Opaque(frame)[0].indexCount, static_cast<int>(3 * kBoxTriangles * 3))
        << "the main view draws all of it";

    // With no caster left the chunk stays out of the shadow pass.
    caster->castShadows = false;
    // Changing castShadows sends the box out of the chunk, and its second wait is twice as long,
    // so twice the settling time has to pass before all three are merged again.
    frame = CollectWithShadows(100, 2 * StaticBatcher::kSettleFrames + 1);
    ASSERT_EQ(batcher.mergedCount(), 3);
    EXPECT_TRUE(frame.shadow.casters.empty());
}

TEST_F(StaticBatcherTest, TheGroundIsNeverMergedAndDrawsAfterEverythingElse) {
    GameObject* ground = engine.CreateObject("Ground");
    auto* plane = ground->AddComponent<MeshRenderer>();
    plane->primitive = "plane";
    plane->size = {4000, 1, 4000};
    AddBox("Near", {0, 0, -50});
    AddBox("Far", {300, 0, 900});
    const FrameView frame = Collect(StaticBatcher::kSettleFrames * 3);
    EXPECT_EQ(batcher.mergedCount(), 2);
    ASSERT_FALSE(Opaque(frame).empty());
    EXPECT_EQ(Opaque(frame).back().model, ground->transform().localToWorldMatrix());
    // The ground stands at the origin, so its matrix is the identity, just like a chunk's. The
    // triangle count is what tells them apart: 2 for the plane, and at least 12 for a chunk of
    // boxes.
    EXPECT_EQ(Opaque(frame).back().mesh->triangleCount(), 2u) << "the ground itself, last";
}

TEST_F(StaticBatcherTest, SeeThroughRenderersAreNeverMerged) {
    // One box is transparent through its material and the other through its tint. Three times the
    // settling time shows that they are not merely slow to merge.
    AddBox("Glass", {1, 0, 1}, {1, 1, 1, 0.5f});
    AddBox("Faded", {2, 0, 1})->color = {1, 1, 1, 0.4f};
    const FrameView frame = Collect(StaticBatcher::kSettleFrames * 3);
    EXPECT_EQ(batcher.mergedCount(), 0);
    EXPECT_EQ(frame.cameras.at(0).transparent.size(), 2u);
}

TEST_F(StaticBatcherTest, MergedFacesStayOutwardUnderAMirroringScaleAndKeepTheTextureScale) {
    MeshRenderer* box = AddBox("Mirrored", {1, 0, 1});
    // A negative scale on one axis turns the winding round. The chunk is drawn with the identity
    // matrix, so nothing later can correct it: the merge itself has to reverse the triangles and
    // keep the normals outwards.
    box->transform().SetLocalScale({-2, 1, 1});
    box->material->textureScale = {3, 2};
    Collect(StaticBatcher::kSettleFrames + 1);
    ASSERT_EQ(batcher.chunks().size(), 1u);
    const Mesh& merged = *batcher.chunks()[0]->mesh;
    const Vec3 center(1, 0, 1);
    for (size_t i = 0; i + 2 < merged.indices.size(); i += 3) {
        const Vec3 a = merged.positions[merged.indices[i]];
        const Vec3 b = merged.positions[merged.indices[i + 1]];
        const Vec3 c = merged.positions[merged.indices[i + 2]];
        const Vec3 facing = glm::cross(b - a, c - a);
        EXPECT_GT(glm::dot(facing, (a + b + c) / 3.0f - center), 0) << "triangle " << i / 3;
        EXPECT_GT(glm::dot(merged.normals[merged.indices[i]], facing), 0) << "triangle " << i / 3;
    }
    Vec2 largest(0);
    for (const Vec2& uv : merged.uvs) {
        largest = glm::max(largest, uv);
    }
    // The members of a chunk share one material, so the texture scale has to be multiplied into
    // the coordinates: a box's largest uv of 1, 1 becomes 3, 2.
    EXPECT_EQ(largest, Vec2(3, 2));
}

// A chunk whose members spread over its cell: casters and not, big and small, boxes and round
// pieces.
class StaticBatcherLayoutTest : public StaticBatcherTest {
protected:
    using Triangle = std::array<float, 9>;  // corners in world space, sorted
    using Triangles = std::multiset<Triangle>;

    // Turns a stretch of indices into a set of world-space triangles that no longer depends on how
    // the mesh stores them. Sorting the corners removes the order within a triangle, and the
    // multiset removes the order of triangles but still shows one that occurs twice. Winding is
    // lost here and is tested separately. Corners are compared exactly, without a tolerance.
    static Triangles Of(const Mesh& mesh, const Mat4& model, int first, int count) {
        Triangles out;
        for (int i = first; i + 2 < first + count; i += 3) {
            std::array<Vec3, 3> corners;
            for (size_t k = 0; k < 3; ++k) {
                corners[k] =
                    Vec3(model *
                         Vec4(mesh.positions.at(mesh.indices.at(static_cast<size_t>(i) + k)), 1));
            }
            std::sort(corners.begin(), corners.end(), [](const Vec3& a, const Vec3& b) {
                return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
            });
            out.insert({corners[0].x, corners[0].y, corners[0].z, corners[1].x, corners[1].y,
                        corners[1].z, corners[2].x, corners[2].y, corners[2].z});
        }
        return out;
    }
    static Triangles Of(const StaticBatcher::Chunk& chunk, int first, int count) {
        return Of(*chunk.mesh, Mat4(1), first, count);
    }

    // What one member should contribute: its triangles in full, its version with fewer sides if it
    // is round, and the size that decides from how far it is still drawn.
    struct Piece {
        MeshRenderer* renderer;
        Triangles full;
        Triangles coarse;  // empty for a box
        float size;
    };
    void SetUpPieces() {
        // One cell (0..120 on x and z), the pieces in different sub-cells.
        const struct {
            const char* primitive;
            Vec3 at, size;
            bool casts;
        } layout[] = {
            {"box", {10, 5, 10}, {20, 10, 20}, true},          // a building
            {"box", {100, 0, 10}, {1, 1, 1}, true},            // a crate far off
            {"cylinder", {12, 0, 35}, {0.2f, 6, 0.2f}, true},  // a lamp post
            {"box", {70, 0, 70}, {10, 0.2f, 0.3f}, false},     // a kerb
            {"box", {40, 3, 100}, {6, 6, 6}, true},            // a shed
            {"sphere", {44, 6, 100}, {4, 4, 4}, true},         // a tree's crown
            {"box", {90, 0, 95}, {2, 2, 2}, false},            // a sign
        };
        for (const auto& item : layout) {
            MeshRenderer* renderer = AddBox("Piece" + std::to_string(pieces.size()), item.at);
            renderer->primitive = item.primitive;
            renderer->size = item.size;
            renderer->castShadows = item.casts;
            // Taken after the position is set and before any frame is gathered, so the expected
            // triangles come from the renderer's own mesh and not from the batcher.
            const Mat4 model = renderer->transform().localToWorldMatrix();
            const Mesh& mesh = *renderer->ResolveMesh();
            Piece piece{renderer,
                        Of(mesh, model, 0, static_cast<int>(mesh.indices.size())),
                        {},
                        StaticBatcher::MemberSize(Vec3(model * Vec4(mesh.boundsMin(), 1)),
                                                  Vec3(model * Vec4(mesh.boundsMax(), 1)))};
            std::shared_ptr<Mesh> coarse;
            if (renderer->primitive == "sphere") {
                // Builds the same shape at the same size with kCoarseSides segments, which is what
                // the far run should hold in place of the full mesh. Boxes have nothing to
                // simplify and keep an empty set.
                coarse = MeshBuilder::Sphere(item.size.x / 2, StaticBatcher::kCoarseSides);
            } else if (renderer->primitive == "cylinder") {
                coarse = MeshBuilder::Cylinder(item.size.x / 2, item.size.y,
                                               StaticBatcher::kCoarseSides);
            }
            if (coarse) {
                piece.coarse = Of(*coarse, model, 0, static_cast<int>(coarse->indices.size()));
            }
            pieces.push_back(piece);
        }
    }
    // The full triangles of the active pieces that cast shadows or not.
    Triangles Expected(bool casters) const {
        Triangles out;
        for (const Piece& piece : pieces) {
            // Reads the renderer's present state, so the same function gives the right answer
            // after a test has switched pieces off.
            if (piece.renderer->isActiveAndEnabled() && piece.renderer->castShadows == casters) {
                out.insert(piece.full.begin(), piece.full.end());
            }
        }
        return out;
    }
    // Checks the chunk's runs against its members: the near run holds every member once in full,
    // casters first, each sub-cell's triangles inside its sphere; the far run at each distance
    // what is big enough to see, round ones with fewer sides.
    void ExpectLayout(const StaticBatcher::Chunk& chunk) const {
        Triangles casters, others;
        // Where the next stretch has to start. It begins at the near run and moves on with each
        // one, so a gap or an overlap between stretches shows up at once.
        int next = chunk.nearFirst;
        const auto take = [&](int first, int count, Triangles& into, const Vec3& center,
                              float radius) {
            EXPECT_EQ(first, next) << "stretches follow one another";
            next = first + count;
            for (const Triangle& triangle : Of(chunk, first, count)) {
                for (size_t k = 0; k < 9; k += 3) {
                    const Vec3 corner(triangle[k], triangle[k + 1], triangle[k + 2]);
                    // Culling tests only the sub-cell's sphere, so a corner outside it could
                    // vanish while still in view. The millimetre of slack covers rounding.
                    EXPECT_LE(glm::distance(corner, center), radius + 1e-3f);
                }
                into.insert(triangle);
            }
        };
        // All casters' stretches come first, sub-cell by sub-cell, and then all the others in the
        // same order. Casters of neighbouring sub-cells are therefore adjacent, and the shadow
        // pass can join them into one draw.
        for (int i = 0; i < chunk.subCellCount; ++i) {
            const auto& cell = chunk.subCells[static_cast<size_t>(i)];
            take(cell.casterFirst, cell.casterCount, casters, cell.center, cell.radius);
        }
        for (int i = 0; i < chunk.subCellCount; ++i) {
            const auto& cell = chunk.subCells[static_cast<size_t>(i)];
            take(cell.otherFirst, cell.otherCount, others, cell.center, cell.radius);
        }
        // Together with the checks on where stretches start, this shows that the near run is
        // covered to its end with nothing left over.
        EXPECT_EQ(next, static_cast<int>(chunk.mesh->indices.size()));
        EXPECT_EQ(casters, Expected(true));
        EXPECT_EQ(others, Expected(false));

        // The largest round piece and the smallest piece of all decide when the chunk may change
        // from its near run to its far run.
        float roundSize = 0, smallestSize = std::numeric_limits<float>::max();
        for (const Piece& piece : pieces) {
            if (piece.renderer->isActiveAndEnabled()) {
                smallestSize = std::min(smallestSize, piece.size);
                roundSize = piece.coarse.empty() ? roundSize : std::max(roundSize, piece.size);
            }
        }
        for (float pixelsPerMetre : {0.0f, 200.0f, 4.0f, 1.0f, 0.3f, 0.01f}) {
            // The near run is needed while the largest round piece is big enough on screen for its
            // missing sides to show. With no round piece, the runs differ only in what is left
            // out, so the near run is needed just while even the smallest piece is worth drawing.
            // A value of 0 sets no limit and means near.
            const bool near =
                pixelsPerMetre <= 0 ||
                (roundSize > 0 ? roundSize * pixelsPerMetre >= StaticBatcher::kCoarsePixels
                               : smallestSize * pixelsPerMetre >= StaticBatcher::kMinDetailPixels);
            EXPECT_EQ(chunk.DrawsNear(pixelsPerMetre), near) << "at " << pixelsPerMetre;
            const auto range = chunk.FarRange(pixelsPerMetre);
            EXPECT_LE(range.first + range.count, chunk.nearFirst);
            const Triangles drawn = Of(chunk, range.first, range.count);
            // The smallest size still worth drawing grows as the chunk recedes: at 4 pixels a
            // metre it is a quarter of kMinDetailPixels, at 0.3 more than three times that.
            const float smallest =
                pixelsPerMetre > 0 ? StaticBatcher::kMinDetailPixels / pixelsPerMetre : 0;
            for (const Piece& piece : pieces) {
                if (!piece.renderer->isActiveAndEnabled()) {
                    continue;
                }
                const std::string name = piece.renderer->gameObject().name();
                const bool round = !piece.coarse.empty();
                // Pieces at or above the limit have to be there exactly once. Nothing is asked
                // about the presence of smaller ones.
                if (piece.size >= smallest) {
                    for (const Triangle& triangle : round ? piece.coarse : piece.full) {
                        EXPECT_EQ(drawn.count(triangle), 1u) << name << " at " << pixelsPerMetre;
                    }
                }
                // Finding a round piece's full triangles here would mean that the range had run
                // into the near run or that the piece was never simplified.
                if (round) {
                    for (const Triangle& triangle : piece.full) {
                        EXPECT_EQ(drawn.count(triangle), 0u) << name << " at " << pixelsPerMetre;
                    }
                }
            }
        }
    }

    std::vector<Piece> pieces;
};

TEST_F(StaticBatcherLayoutTest, AChunksRunsHoldEachMemberOnceAndFarOffOnlyWhatCanBeSeen) {
    SetUpPieces();
    Collect(StaticBatcher::kSettleFrames + 1);
    ASSERT_EQ(batcher.chunks().size(), 1u);
    const StaticBatcher::Chunk& chunk = *batcher.chunks()[0];
    // With sub-cells of 30 m, the shed at (40, 100) and the crown at (44, 100) both fall into
    // column 1, row 3. The other five pieces each have a sub-cell of their own.
    EXPECT_EQ(chunk.subCellCount, 6) << "seven members in six sub-cells";
    ExpectLayout(chunk);

    // Rebuilt after a caster, a round one and a non-caster leave, the runs still hold exactly
    // the rest.
    pieces[0].renderer->SetEnabled(false);
    pieces[3].renderer->gameObject().SetActive(false);
    pieces[5].renderer->SetEnabled(false);
    Collect();
    // One frame is enough for the rebuild. The crown has left too, but the shed keeps their shared
    // sub-cell, so six become four and not three.
    ASSERT_EQ(batcher.chunks().size(), 1u);
    EXPECT_EQ(batcher.chunks()[0]->subCellCount, 4) << "the building's and the kerb's are gone";
    ExpectLayout(*batcher.chunks()[0]);
}

// What the shadow pass draws of one chunk: only the sub-cells that reach into the light's box
// around the ground in front of the eye, neighbours in the casters' list joined.
TEST_F(StaticBatcherTest, TheShadowPassDrawsOnlyTheSubCellsOfAChunkInTheShadowsReach) {
    // The camera looks along +z and a little down from (10, 10, 5), so with a reach of 60 m the
    // boxes at z 25 are covered and the one at (110, 110) is not.
    GameObject* sun = engine.CreateObject("Sun");
    sun->AddComponent<Light>();
    sun->transform().SetEulerAngles({60, 30, 0});
    GameObject* eye = engine.FindObject("Eye");
    eye->transform().SetPosition({10, 10, 5});
    eye->transform().SetEulerAngles({20, 0, 0});
    // One cell (0..120), sub-cells of 30 m: two casters in front of the eye in sub-cells next to
    // each other in the list, one far across the cell.
    AddBox("Near", {20, 0, 25});
    AddBox("NearToo", {35, 0, 25});
    AddBox("Far", {110, 0, 110});
    const FrameView frame = CollectWithShadows(60, StaticBatcher::kSettleFrames + 1);
    ASSERT_EQ(batcher.chunks().size(), 1u);
    const StaticBatcher::Chunk& chunk = *batcher.chunks()[0];
    ASSERT_EQ(chunk.subCellCount, 3);
    // Near is in column 0 and NearToo in column 1 of the same row, so their stretches touch and
    // can be drawn as one range of 72 indices.
    ASSERT_EQ(frame.shadow.casters.size(), 1u) << "the two near sub-cells in one draw";
    const MeshDraw& draw = frame.shadow.casters[0];
    EXPECT_EQ(draw.indexCount, static_cast<int>(2 * kBoxTriangles * 3));
    for (int i = draw.firstIndex; i < draw.firstIndex + draw.indexCount; ++i) {
        const Vec3 at = chunk.mesh->positions.at(chunk.mesh->indices.at(static_cast<size_t>(i)));
        EXPECT_LT(at.z, 30) << "the far caster throws no shadow into the reach";
    }
}

// Sub-cells in view on either side of one out of view: drawn through it in one call when it
// holds only a few triangles, as two calls when it holds many.
struct GapCase {
    const char* name;
    const char* between;  // the primitive out of view
    // The number of draws expected: 1 when the hidden piece is drawn along with its neighbours, 2
    // when it is skipped.
    size_t draws;
};

class StaticBatcherGapTest : public StaticBatcherTest,
                             public ::testing::WithParamInterface<GapCase> {};

TEST_P(StaticBatcherGapTest, ANearChunkDrawsItsSubCellsInViewJoinedOverSmallGaps) {
    // Sub-cells (0,0), (1,0) and (0,1) of the cell at the origin, one after the other in the
    // near run; the eye looks straight down on the first and the last.
    AddBox("First", {15, 0, 15});
    MeshRenderer* between = AddBox("Between", {45, 0, 15});
    between->primitive = GetParam().between;
    between->size = {2, 2, 2};
    AddBox("Last", {15, 0, 45});
    GameObject* eye = engine.FindObject("Eye");
    eye->transform().SetPosition({15, 20, 30});
    // With a 60 degree view from 20 m up, the ground is visible for about 11.5 m either way along
    // x and 20.5 m along z. That covers x 3.5 to 26.5 and z 9.5 to 50.5: First and Last are
    // inside, and Between, at x 45, is not.
    eye->transform().LookAt({15, 0, 30}, {1, 0, 0});  // 16:9, the narrow way along x
    const FrameView frame = Collect(StaticBatcher::kSettleFrames + 1);
    ASSERT_EQ(batcher.chunks().size(), 1u);
    const StaticBatcher::Chunk& chunk = *batcher.chunks()[0];
    // Each box needs its own sub-cell, with Between in the middle of the index order, or there
    // would be no gap to test.
    ASSERT_EQ(chunk.subCellCount, 3);
    ASSERT_EQ(Opaque(frame).size(), GetParam().draws);
    int drawn = 0;
    for (const MeshDraw& draw : Opaque(frame)) {
        drawn += draw.indexCount;
    }
    const int boxIndices = static_cast<int>(kBoxTriangles * 3);
    const int betweenIndices = chunk.subCells[1].casterCount;
    // Drawn through, the hidden piece's indices are added to the 72 of the two boxes; skipped,
    // they are not. The second case also rules out two draws that still include it.
    EXPECT_EQ(drawn, GetParam().draws == 1 ? 2 * boxIndices + betweenIndices : 2 * boxIndices);
}

INSTANTIATE_TEST_SUITE_P(Gaps, StaticBatcherGapTest,
                         ::testing::Values(GapCase{"ABoxIsDrawnThrough", "box", 1},
                                           GapCase{"ASphereIsNot", "sphere", 2}),
                         [](const ::testing::TestParamInfo<GapCase>& row) {
                             return std::string(row.param.name);
                         });

// A far chunk draws only members big enough to see from there; near, it draws all.
struct DetailCase {
    const char* name;
    // Written as a ratio, so the rows keep their meaning if kMinDetailPixels changes.
    float depthOverCratesLimit;  // the chunk's nearest depth over the one the crate is left at
    bool crateDrawn;
};

class StaticBatcherDetailTest : public StaticBatcherTest,
                                public ::testing::WithParamInterface<DetailCase> {};

TEST_P(StaticBatcherDetailTest, SmallMembersAreLeftOutWhereTheyWouldCoverNextToNoPixels) {
    MeshRenderer* building = AddBox("Building", {20, 5, 500});
    building->transform().SetLocalScale({20, 10, 20});
    AddBox("Crate", {40, 0, 510});
    // 640x360 at 60 degrees: a metre at depth d covers 311.8 / d pixels. The 1 m crate (size
    // 0.5) is left out beyond 0.5 * 311.8 / kMinDetailPixels, the 20 m building (size 10) twenty
    // times further. The chunk's centre is at z 500.25, its nearest point 19.1 m nearer.
    const float cratesLimit = 0.5f * 311.77f / StaticBatcher::kMinDetailPixels;
    const float depth = cratesLimit * GetParam().depthOverCratesLimit;
    GameObject* eye = engine.FindObject("Eye");
    // The bounds run over x 10 to 40.5, y -0.5 to 10 and z 490 to 510.5. Half the diagonal,
    // sqrt(15.25² + 5.25² + 10.25²), is 19.11, the radius subtracted here so that depth is
    // measured to the nearest point of the chunk's sphere.
    eye->transform().SetPosition({30, 5, 500.25f - 19.11f - depth});
    eye->transform().SetEulerAngles({0, 0, 0});
    const FrameView frame = Collect(StaticBatcher::kSettleFrames + 1);
    ASSERT_EQ(batcher.chunks().size(), 1u);
    ASSERT_EQ(Opaque(frame).size(), 1u) << "the building at least";
    const int boxIndices = static_cast<int>(kBoxTriangles * 3);
    EXPECT_EQ(Opaque(frame)[0].indexCount, GetParam().crateDrawn ? 2 * boxIndices : boxIndices);
    // The far run comes first and holds both boxes, 72 indices, at any distance. Leaving the crate
    // out only shortens the range that is drawn, so moving the camera does not rebuild the mesh.
    EXPECT_EQ(batcher.chunks()[0]->nearFirst, 2 * boxIndices) << "the crate stays in the chunk";
}

// The rows at 0.95 and 1.05 close in on the crate's limit from both sides. At 15 the building is
// still drawn, because its own limit is twenty times the crate's.
INSTANTIATE_TEST_SUITE_P(Distances, StaticBatcherDetailTest,
                         ::testing::Values(DetailCase{"Near", 0.4f, true},
                                           DetailCase{"JustWithinTheCratesLimit", 0.95f, true},
                                           DetailCase{"JustBeyondIt", 1.05f, false},
                                           DetailCase{"Far", 15, false}),
                         [](const ::testing::TestParamInfo<DetailCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(StaticBatcherTest, TheMapDrawsEveryMemberHoweverSmall) {
    AddBox("Crate", {40, 0, 510});
    MeshRenderer* building = AddBox("Building", {20, 5, 500});
    building->transform().SetLocalScale({20, 10, 20});
    auto* map = engine.FindObject("Eye")->GetComponent<Camera>();
    map->orthographic = true;
    // The view is 4000 m high on 360 pixels, so the 1 m crate covers about 0.09 of a pixel. A
    // perspective view would leave it out at that size; an orthographic one still has to draw both
    // boxes, 72 indices.
    map->orthographicSize = 2000;  // a crate far under a pixel across
    const FrameView frame = Collect(StaticBatcher::kSettleFrames + 1);
    ASSERT_EQ(Opaque(frame).size(), 1u);
    EXPECT_EQ(Opaque(frame)[0].indexCount, static_cast<int>(2 * kBoxTriangles * 3));
}

}  // namespace
}  // namespace lockhaul
