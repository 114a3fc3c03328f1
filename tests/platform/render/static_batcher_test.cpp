#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_list.hpp"
#include "platform/render/static_batcher.hpp"
#include "platform/render/texture.hpp"

namespace lockhaul {
namespace {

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
        renderer->material = Material::Solid(color);
        return renderer;
    }
    // Gathers `count` frames through the batcher; returns the last.
    FrameView Collect(int count = 1) {
        FrameView frame;
        for (int i = 0; i < count; ++i) {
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
    const std::vector<MeshDraw>& Opaque(const FrameView& frame) {
        return frame.cameras.at(0).opaque;
    }
    // Draws of meshes that are some renderer's own (not a chunk).
    static int OwnDraws(const FrameView& frame) {
        int own = 0;
        for (const MeshDraw& draw : frame.cameras.at(0).opaque) {
            own += draw.model != Mat4(1) ? 1 : 0;
        }
        return own;
    }
    size_t ChunkTriangles() const {
        size_t triangles = 0;
        for (const StaticBatcher::Chunk* chunk : batcher.chunks()) {
            triangles += chunk->mesh->triangleCount();
        }
        return triangles;
    }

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
    EXPECT_EQ(Opaque(frame)[0].instanceCount, 3);
    EXPECT_EQ(batcher.mergedCount(), 0);

    frame = Collect(2);
    ASSERT_EQ(Opaque(frame).size(), 1u);
    EXPECT_EQ(batcher.mergedCount(), 3);
    const Mesh& merged = *Opaque(frame)[0].mesh;
    EXPECT_EQ(merged.triangleCount(), 3 * kBoxTriangles);
    // World coordinates: the bounds span the three unit boxes.
    EXPECT_EQ(merged.boundsMin(), Vec3(0.5f, -0.5f, 0.5f));
    EXPECT_EQ(merged.boundsMax(), Vec3(9.5f, 2.5f, 7.5f));
    // Each member's colour (material times tint) rides on its vertices.
    ASSERT_EQ(merged.colors.size(), merged.positions.size());
    const auto colorAt = [&](Vec3 near) {
        for (size_t i = 0; i < merged.positions.size(); ++i) {
            if (glm::distance(merged.positions[i], near) < 0.9f) {
                return merged.colors[i];
            }
        }
        return 0u;
    };
    EXPECT_EQ(colorAt({1, 0, 1}), 0xff0000ffu);
    EXPECT_EQ(colorAt({5, 2, 3}), 0xffff0080u);
    EXPECT_EQ(colorAt({9, 0, 7}), 0xffffffffu);
}

TEST_F(StaticBatcherTest, AMemberThatMovesIsDrawnOnItsOwnAtOnceAndWaitsLongerToMergeAgain) {
    MeshRenderer* moving = AddBox("Moving", {1, 0, 1});
    AddBox("Still", {4, 0, 4});
    Collect(StaticBatcher::kSettleFrames + 1);
    ASSERT_EQ(batcher.mergedCount(), 2);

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

    Collect(StaticBatcher::kSettleFrames + 1);
    EXPECT_EQ(batcher.mergedCount(), 1) << "a box that moved once waits twice as long";
    Collect(StaticBatcher::kSettleFrames);
    EXPECT_EQ(batcher.mergedCount(), 2);
}

TEST_F(StaticBatcherTest, AMemberSetToWhereItAlreadyWasEveryFrameStillMerges) {
    MeshRenderer* resting = AddBox("Resting", {1, 0, 1});
    AddBox("Still", {4, 0, 4});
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
    EXPECT_EQ(OwnDraws(frame), 1);
}

TEST_F(StaticBatcherTest, PartsStillOnAMovingParentRideOnItAsOneMeshAndAWheelThatTurnsDoesNot) {
    GameObject* car = engine.CreateObject("Car");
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
        if (draw.mesh->triangleCount() == 2 * kBoxTriangles) {
            ridesOnCar = draw.model == carPlace;
            EXPECT_EQ(draw.mesh->boundsMin(), Vec3(-0.5f, 0.5f, -0.5f));
            EXPECT_EQ(draw.mesh->boundsMax(), Vec3(0.5f, 2.5f, 1.5f));
        }
    }
    EXPECT_TRUE(ridesOnCar);

    // A part moving on the car leaves the car's mesh.
    car->transform().Find("Cab")->SetLocalPosition({0, 3, 1});
    Collect();
    EXPECT_EQ(batcher.mergedCount(), 1);
}

// Which pairs of boxes share a chunk: only the same look in the same grid cell.
struct PairCase {
    const char* name;
    Vec3 secondAt;
    bool secondUnlit;
    int secondLayer;
    bool secondCastsShadows;
    size_t chunks;
};

class StaticBatcherPairTest : public StaticBatcherTest,
                              public ::testing::WithParamInterface<PairCase> {};

TEST_P(StaticBatcherPairTest, ChunksSplitByCellAndLook) {
    const PairCase& c = GetParam();
    AddBox("First", {1, 0, 1});
    MeshRenderer* second = AddBox("Second", c.secondAt);
    second->material->lit = !c.secondUnlit;
    second->layer = c.secondLayer;
    second->castShadows = c.secondCastsShadows;
    Collect(StaticBatcher::kSettleFrames + 1);
    EXPECT_EQ(batcher.chunks().size(), c.chunks);
    EXPECT_EQ(batcher.mergedCount(), 2);
}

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
        second->material->texture = Picture(200, c.secondRepeats, 4);
    }
    Collect(StaticBatcher::kSettleFrames + 1);
    EXPECT_EQ(batcher.chunks().size(), c.chunks);
    EXPECT_EQ(batcher.mergedCount(), 2);
}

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
    EXPECT_EQ(draw.textureLayers, &batcher.textureLayers());
    EXPECT_EQ(draw.material->texture, nullptr) << "the array, not one picture";
    const TextureLayers& layers = batcher.textureLayers();
    ASSERT_EQ(layers.textures().size(), 2u);
    const Mesh& merged = *draw.mesh;
    ASSERT_EQ(merged.layers.size(), merged.positions.size());
    for (size_t i = 0; i < merged.positions.size(); ++i) {
        const bool onGreen = std::abs(merged.positions[i].x - 6) < 1;
        EXPECT_EQ(layers.textures().at(merged.layers[i]), onGreen ? green : red) << "vertex " << i;
    }
}

TEST_F(StaticBatcherTest, AChunksCastersComeFirstAndTheShadowPassDrawsOnlyThem) {
    GameObject* sun = engine.CreateObject("Sun");
    sun->AddComponent<Light>();
    sun->transform().SetEulerAngles({50, 30, 0});
    AddBox("Shade", {3, 0, 1})->castShadows = false;
    MeshRenderer* caster = AddBox("Caster", {1, 0, 1});
    AddBox("AlsoShade", {5, 0, 1})->castShadows = false;
    RenderQuality quality = Quality();
    quality.shadows = true;
    quality.shadowMapSize = 256;
    quality.shadowDistance = 100;
    FrameView frame;
    for (int i = 0; i < StaticBatcher::kSettleFrames + 1; ++i) {
        frame = RenderList::Collect(engine, quality, &batcher);
    }
    ASSERT_EQ(batcher.chunks().size(), 1u);
    const StaticBatcher::Chunk& chunk = *batcher.chunks()[0];
    EXPECT_TRUE(chunk.castShadows);
    ASSERT_EQ(chunk.shadowIndexCount, static_cast<int>(kBoxTriangles * 3));
    for (int i = 0; i < chunk.shadowIndexCount; ++i) {
        EXPECT_NEAR(chunk.mesh->positions.at(chunk.mesh->indices[static_cast<size_t>(i)]).x, 1,
                    0.6f);
    }
    ASSERT_EQ(frame.shadow.casters.size(), 1u);
    EXPECT_EQ(frame.shadow.casters[0].indexCount, chunk.shadowIndexCount);
    ASSERT_EQ(Opaque(frame).size(), 1u);
    EXPECT_LT(Opaque(frame)[0].indexCount, 0) << "the main view draws all of it";

    // With no caster left the chunk stays out of the shadow pass.
    caster->castShadows = false;
    for (int i = 0; i < 2 * StaticBatcher::kSettleFrames + 1; ++i) {
        frame = RenderList::Collect(engine, quality, &batcher);
    }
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
    EXPECT_EQ(Opaque(frame).back().mesh->triangleCount(), 2u) << "the ground itself, last";
}

TEST_F(StaticBatcherTest, SeeThroughRenderersAreNeverMerged) {
    AddBox("Glass", {1, 0, 1}, {1, 1, 1, 0.5f});
    AddBox("Faded", {2, 0, 1})->color = {1, 1, 1, 0.4f};
    const FrameView frame = Collect(StaticBatcher::kSettleFrames * 3);
    EXPECT_EQ(batcher.mergedCount(), 0);
    EXPECT_EQ(frame.cameras.at(0).transparent.size(), 2u);
}

TEST_F(StaticBatcherTest, MergedFacesStayOutwardUnderAMirroringScaleAndKeepTheTextureScale) {
    MeshRenderer* box = AddBox("Mirrored", {1, 0, 1});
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
    EXPECT_EQ(largest, Vec2(3, 2));
}

}  // namespace
}  // namespace lockhaul
