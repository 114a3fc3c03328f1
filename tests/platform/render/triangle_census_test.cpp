/*
 * Builds a scene of three boxes seen by one camera, lets the batcher merge what has stood still,
 * and checks that the census of the last collected frame adds up. The same batcher goes into every
 * collection, because merging depends on what it remembers between frames. The figures must also
 * agree with each other: the distance bands sum to the main total, and the size steps sum to the
 * merged part.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_list.hpp"
#include "platform/render/static_batcher.hpp"
#include "platform/render/triangle_census.hpp"

namespace lockhaul {
namespace {

MeshRenderer* AddBox(Engine& engine, const char* name, Vec3 at, Vec3 scale) {
    GameObject* object = engine.CreateObject(name);
    object->transform().SetPosition(at);
    object->transform().SetLocalScale(scale);
    auto* renderer = object->AddComponent<MeshRenderer>();
    renderer->primitive = "box";
    renderer->material = Material::Solid({1, 1, 1, 1});
    return renderer;
}

TEST(TriangleCensusTest, AFarChunkCountsWhatItDrawsWhereAndWhatItLeftOut) {
    Log::SetEcho(false);
    Engine engine;
    GameObject* eye = engine.CreateObject("Eye");
    eye->transform().SetPosition({30, 5, 0});
    eye->AddComponent<Camera>()->farClip = 2000;
    // 500 m off: the building (size 10) is drawn, the crate (size 0.5) is left out, and a box
    // of its own (not merged: it has just been made) is drawn near.
    AddBox(engine, "Building", {20, 5, 500}, {20, 10, 20});
    AddBox(engine, "Crate", {40, 0, 510}, {1, 1, 1});
    StaticBatcher batcher;
    RenderQuality quality;
    quality.targetWidth = 640;
    quality.targetHeight = 360;
    FrameView frame;
    // The <= gives one collection more than kSettleFrames, so the first two boxes are settled
    // before the loose one appears.
    for (int i = 0; i <= StaticBatcher::kSettleFrames; ++i) {
        frame = RenderList::Collect(engine, quality, &batcher);
    }
    AddBox(engine, "Loose", {30, 0, 30}, {1, 1, 1});
    frame = RenderList::Collect(engine, quality, &batcher);

    const TriangleCensus::Figures f = TriangleCensus::Count(frame, batcher);
    EXPECT_EQ(f.main.draws, 2);
    // A box has 12 triangles: 12 merged plus 12 loose make 24, and the crate's 12 show up in
    // mainSaved instead.
    EXPECT_EQ(f.main.triangles, 24);
    EXPECT_EQ(f.mainMerged, 12);
    EXPECT_EQ(f.mainSaved, 12) << "the crate";
    EXPECT_EQ(f.mainByDistance[0], 12) << "the loose box, 30 m off";
    EXPECT_EQ(f.mainByDistance[TriangleCensus::kBandMetres.size() - 1], 12) << "420..700 m";
    EXPECT_EQ(std::accumulate(f.mainByDistance.begin(), f.mainByDistance.end(), int64_t{0}),
              f.main.triangles);
    // The split by size leaves out the loose box, so it sums to mainMerged (12) and not to
    // main.triangles (24).
    EXPECT_EQ(f.mainBySize[static_cast<size_t>(StaticBatcher::DetailStepOf(10))], 12);
    EXPECT_EQ(std::accumulate(f.mainBySize.begin(), f.mainBySize.end(), int64_t{0}), 12);
    EXPECT_EQ(f.shadow.draws, 0);
    Log::SetEcho(true);
}

}  // namespace
}  // namespace lockhaul
