/*
 * Checks what RenderList decides to draw, by building small scenes in an Engine and reading the
 * FrameView that Collect returns. Tests place cameras, boxes, sprites and lights through the
 * fixture, gather a frame at a chosen quality, and turn the resulting draws back into object
 * names. They cover culling by distance, view, layer and size on screen, the order of cameras and
 * of transparent draws, and the choice of shadow casters. Instancing, the shadow matrix and
 * bounding spheres are also tested directly, without a scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_list.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/texture.hpp"

namespace lockhaul {
namespace {

// Each test gets its own engine and so an empty scene. The log's echo is a global switch, which is
// why TearDown turns it back on for the tests that follow.
class RenderListTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }

    Camera* AddCamera(const char* name, Vec3 position, Vec3 euler) {
        GameObject* object = engine.CreateObject(name);
        object->transform().SetPosition(position);
        object->transform().SetEulerAngles(euler);
        return object->AddComponent<Camera>();
    }
    // Only the primitive's name is set, so the mesh has to be resolved from it while the frame is
    // gathered. The box keeps its default size, 1 m a side, which the distances in the tests rely
    // on.
    MeshRenderer* AddBox(const char* name, Vec3 position) {
        GameObject* object = engine.CreateObject(name);
        object->transform().SetPosition(position);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->primitive = "box";
        return renderer;
    }
    // Without shadows, the map size and the shadow distance are both 0; with them, shadows reach
    // 80 m.
    static RenderQuality Quality(float drawDistance, bool shadows = false) {
        RenderQuality quality;
        quality.targetWidth = 1280;
        quality.targetHeight = 720;
        quality.drawDistance = drawDistance;
        quality.shadows = shadows;
        quality.shadowMapSize = shadows ? 1024 : 0;
        quality.shadowDistance = shadows ? 80 : 0;
        return quality;
    }
    // Each draw's placements: its own, or its instances'.
    static std::vector<Mat4> Placements(const std::vector<MeshDraw>& draws,
                                        const std::vector<MeshInstance>& instances) {
        std::vector<Mat4> placements;
        for (const MeshDraw& draw : draws) {
            // A draw with one instance carries its own matrix. A larger one ignores that and owns
            // the stretch of instances that starts at firstInstance; at() throws if the stretch
            // runs past the end of the list.
            if (draw.instanceCount <= 1) {
                placements.push_back(draw.model);
                continue;
            }
            for (int i = 0; i < draw.instanceCount; ++i) {
                placements.push_back(
                    instances.at(static_cast<size_t>(draw.firstInstance + i)).model);
            }
        }
        return placements;
    }
    static std::vector<std::string> Names(const std::vector<MeshDraw>& draws,
                                          const std::vector<MeshInstance>& instances,
                                          const std::vector<MeshRenderer*>& renderers) {
        std::vector<std::string> names;
        // Finds objects by comparing matrices exactly, so the boxes of a test need different
        // placements: two in the same place would both be named for each draw. The outer loop runs
        // over the draws, so names come out in drawing order.
        for (const Mat4& placement : Placements(draws, instances)) {
            for (MeshRenderer* renderer : renderers) {
                if (renderer->transform().localToWorldMatrix() == placement) {
                    names.push_back(renderer->gameObject().name());
                }
            }
        }
        return names;
    }
    // Looks at the opaque draws only; transparent draws and shadow casters go through the longer
    // form.
    static std::vector<std::string> Names(const CameraView& view,
                                          const std::vector<MeshRenderer*>& renderers) {
        return Names(view.opaque, view.instances, renderers);
    }

    Engine engine;
};

TEST_F(RenderListTest, NothingIsGatheredWithoutACamera) {
    AddBox("Box", {0, 0, 5});
    EXPECT_TRUE(RenderList::Collect(engine, Quality(100)).cameras.empty());
}

TEST_F(RenderListTest, DrawDistanceAndTheViewDecideWhatIsDrawn) {
    AddCamera("Camera", {0, 1, 0}, {0, 0, 0});
    std::vector<MeshRenderer*> boxes = {
        AddBox("Near", {0, 1, 20}),     AddBox("Far", {0, 1, 140}),
        AddBox("Behind", {0, 1, -20}),  AddBox("Aside", {300, 1, 20}),
        AddBox("Edge", {0, 1, 100.4f}),  // its front face is inside 100 m
    };
    const FrameView frame = RenderList::Collect(engine, Quality(100));
    ASSERT_EQ(frame.cameras.size(), 1u);
    // The order is by distance and not by creation: Far is made second, yet comes last once it is
    // in range. Edge has its centre at 100.4 m but its front face at 99.9 m.
    EXPECT_EQ(Names(frame.cameras[0], boxes), (std::vector<std::string>{"Near", "Edge"}));
    // A longer draw distance (a higher quality level) brings the far box in.
    const FrameView high = RenderList::Collect(engine, Quality(700));
    EXPECT_EQ(Names(high.cameras[0], boxes), (std::vector<std::string>{"Near", "Edge", "Far"}));
}

TEST_F(RenderListTest, SwitchedOffRenderersAndHiddenObjectsAreNotDrawn) {
    AddCamera("Camera", {0, 1, 0}, {0, 0, 0});
    MeshRenderer* off = AddBox("Off", {0, 1, 10});
    MeshRenderer* hidden = AddBox("Hidden", {1, 1, 10});
    MeshRenderer* shown = AddBox("Shown", {-1, 1, 10});
    MeshRenderer* broken = AddBox("Broken", {-1, 1, 12});
    // A primitive that cannot be resolved must be left out without disturbing the rest of the
    // frame.
    broken->primitive = "teapot";
    off->SetEnabled(false);
    hidden->gameObject().SetActive(false);
    const FrameView frame = RenderList::Collect(engine, Quality(100));
    EXPECT_EQ(Names(frame.cameras[0], {off, hidden, shown}), (std::vector<std::string>{"Shown"}));
    off->SetEnabled(true);
    const FrameView again = RenderList::Collect(engine, Quality(100));
    // Counts all placements, since Names would pass over a box it was not given. Off and Shown
    // make 2; Hidden and Broken are still missing.
    EXPECT_EQ(Placements(again.cameras[0].opaque, again.cameras[0].instances).size(), 2u);
}

TEST_F(RenderListTest, MapIconsOnTheirLayerAreSeenOnlyByTheMapCamera) {
    Camera* main = AddCamera("Main", {0, 5, -10}, {20, 0, 0});
    // Clears bit 8, so this camera sees every layer but the icon's. The map camera keeps its
    // default mask and sees both the icon and the road.
    main->cullingMask = ~(1 << 8);
    Camera* map = AddCamera("Map", {0, 60, 0}, {90, 0, 0});
    map->orthographic = true;
    map->orthographicSize = 40;
    map->viewport = {0.75f, 0.7f, 0.25f, 0.3f};
    map->depth = 1;
    GameObject* icon = engine.CreateObject("Icon");
    icon->transform().SetPosition({0, 1, 5});
    auto* sprite = icon->AddComponent<SpriteRenderer>();
    sprite->layer = 8;
    sprite->size = {4, 4};
    AddBox("Road", {0, 0, 5});

    const FrameView frame = RenderList::Collect(engine, Quality(100));
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].camera, main);
    EXPECT_EQ(frame.cameras[1].camera, map);
    EXPECT_TRUE(frame.cameras[0].sprites.empty());
    ASSERT_EQ(frame.cameras[1].sprites.size(), 1u);
    EXPECT_EQ(frame.cameras[0].opaque.size(), 1u);
    EXPECT_EQ(frame.cameras[1].opaque.size(), 1u);
    // The viewport holds fractions of the 1280x720 target: 0.75 * 1280 = 960, 0.7 * 720 = 504,
    // 0.25 * 1280 = 320 and 0.3 * 720 = 216.
    EXPECT_EQ(frame.cameras[1].rect, (PixelRect{960, 504, 320, 216}));
    // A flat icon lies on the ground facing up, 4 m across.
    const Mat4& model = frame.cameras[1].sprites[0].model;
    // A sprite faces along its local -Z. The 0 in the last component makes this a direction, so
    // the matrix turns and scales it but does not move it.
    const Vec3 normal = glm::normalize(Vec3(model * Vec4(0, 0, -1, 0)));
    EXPECT_NEAR(normal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(Vec3(model * Vec4(1, 0, 0, 0))), 4.0f, 1e-4f);
}

TEST_F(RenderListTest, PiecesSmallerThanAPixelOnScreenAreNotDrawn) {
    Camera* main = AddCamera("Main", {0, 2, 0}, {0, 0, 0});
    main->cullingMask = 1;
    Camera* map = AddCamera("Map", {0, 300, 20}, {90, 0, 0});
    // An orthographic size is half the height of the view, so 216 pixels cover 400 m, 0.54 pixels
    // a metre. The limits fit a measure by bounding sphere radius: the 2 m shed has 1.73 m, or
    // 0.94 pixels, and is dropped, while the 10 m house has 8.66 m, or 4.7 pixels, and stays.
    map->orthographic = true;
    map->orthographicSize = 200;
    map->viewport = {0.75f, 0.7f, 0.25f, 0.3f};  // 216 pixels high: a metre is half a pixel
    map->depth = 1;
    MeshRenderer* crate = AddBox("Crate", {0, 0, 20});
    MeshRenderer* house = AddBox("House", {6, 0, 20});
    house->transform().SetLocalScale({10, 10, 10});
    MeshRenderer* shed = AddBox("Shed", {-6, 0, 20});  // under a pixel on the map
    shed->transform().SetLocalScale({2, 2, 2});
    MeshRenderer* nearBox = AddBox("NearBox", {0, 2, 300});  // ~1.8 pixels across the main view
    MeshRenderer* farBox = AddBox("FarBox", {0, 2, 900});    // ~0.6
    const std::vector<MeshRenderer*> all = {crate, house, shed, nearBox, farBox};

    const FrameView frame = RenderList::Collect(engine, Quality(1000));
    ASSERT_EQ(frame.cameras.size(), 2u);
    std::vector<std::string> seen = Names(frame.cameras[0], all);
    // This test asks which boxes are drawn and not in what order, so the names are sorted before
    // comparing.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"Crate", "House", "NearBox", "Shed"}));
    EXPECT_EQ(Names(frame.cameras[1], all), (std::vector<std::string>{"House"}));
}

// Draws 1, 3 and 5 share a mesh and a look and fold into one, which takes the place of draw 1.
// Draws 0, 2 and 4 stay single, so six draws become four and keep their order. The meshes are
// empty because only their identity matters here.
TEST(RenderListInstanceTest, DrawsOfOneMeshAndMaterialFoldIntoOneInstancedDrawAtTheFirst) {
    Mesh wheel, crate;
    Material rubber, wood, redRubber;
    wood.texture = std::make_shared<Texture>();
    redRubber.color = {1, 0, 0, 1};  // only the colour differs: folds with the rest
    const auto at = [](float x) { return glm::translate(Mat4(1), Vec3(x, 0, 0)); };
    std::vector<MeshDraw> draws(6);
    draws[0] = {&crate, &wood, {1, 1, 1, 1}, at(0)};
    draws[1] = {&wheel, &rubber, {1, 0, 0, 1}, at(1)};
    draws[2] = {&crate, &rubber, {1, 1, 1, 1}, at(2)};  // another look: on its own
    draws[3] = {&wheel, &redRubber, {0.5f, 1, 1, 1}, at(3)};
    draws[4] = {&wheel, &rubber, {1, 1, 1, 1}, at(4)};
    draws[4].indexCount = 30;  // a part of a mesh (a chunk's casters) is never folded
    draws[5] = {&wheel, &rubber, {0, 0, 1, 1}, at(5)};
    std::vector<MeshInstance> instances;
    // Works in place: the list of draws shrinks, and the matrices and tints of the folded draws
    // move into instances.
    RenderList::Instance(draws, instances);

    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].model, at(0));
    EXPECT_EQ(draws[0].instanceCount, 1);
    ASSERT_EQ(draws[1].instanceCount, 3);
    EXPECT_EQ(draws[1].mesh, &wheel);
    ASSERT_EQ(instances.size(), 3u);
    EXPECT_EQ(draws[1].firstInstance, 0);
    EXPECT_EQ(instances[0].model, at(1));
    EXPECT_EQ(instances[1].model, at(3));
    EXPECT_EQ(instances[2].model, at(5));
    EXPECT_EQ(instances[0].tint, (Color{1, 0, 0, 1}));
    // The shared draw can carry only one material, so each material's colour has to move into its
    // instance: {1, 0, 0, 1} times {0.5, 1, 1, 1} gives {0.5, 0, 0, 1}.
    EXPECT_EQ(instances[1].tint, (Color{0.5f, 0, 0, 1})) << "material colour times tint";
    EXPECT_EQ(draws[2].model, at(2));
    EXPECT_EQ(draws[3].indexCount, 30);
    EXPECT_EQ(draws[3].instanceCount, 1);
}

TEST_F(RenderListTest, BillboardsFaceTheCamera) {
    Camera* camera = AddCamera("Camera", {3, 4, -8}, {15, -20, 0});
    GameObject* icon = engine.CreateObject("Icon");
    icon->transform().SetPosition({0, 1, 5});
    icon->AddComponent<SpriteRenderer>()->billboard = true;
    const FrameView frame = RenderList::Collect(engine, Quality(100));
    ASSERT_EQ(frame.cameras[0].sprites.size(), 1u);
    const Vec3 normal = Vec3(frame.cameras[0].sprites[0].model * Vec4(0, 0, -1, 0));
    // The sprite turns against the camera's viewing direction, not towards the camera's position.
    // The icon stands off the view axis, where the two differ.
    EXPECT_NEAR(glm::dot(glm::normalize(normal), -camera->transform().forward()), 1.0f, 1e-5f);
}

// The cameras are created in the opposite order to their depths, so creation order cannot pass for
// depth order. The third viewport has a height but no width, which is enough to skip it.
TEST_F(RenderListTest, CamerasDrawInDepthOrderAndEmptyViewportsAreSkipped) {
    Camera* second = AddCamera("Second", {0, 0, 0}, {0, 0, 0});
    Camera* first = AddCamera("First", {0, 0, 0}, {0, 0, 0});
    Camera* empty = AddCamera("Empty", {0, 0, 0}, {0, 0, 0});
    second->depth = 2;
    first->depth = -1;
    empty->viewport = {0.5f, 0.5f, 0, 0.5f};
    const FrameView frame = RenderList::Collect(engine, Quality(100));
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].camera, first);
    EXPECT_EQ(frame.cameras[1].camera, second);
}

TEST_F(RenderListTest, SeeThroughMeshesAreDrawnBackToFrontAfterOpaqueOnes) {
    AddCamera("Camera", {0, 1, 0}, {0, 0, 0});
    MeshRenderer* nearGlass = AddBox("NearGlass", {0, 1, 10});
    MeshRenderer* farGlass = AddBox("FarGlass", {0, 1, 30});
    MeshRenderer* wall = AddBox("Wall", {0, 1, 50});
    // Transparency can come from the renderer's own tint, as here, or from the material's colour,
    // as on the next box. Either one moves a box out of the opaque list.
    nearGlass->color.a = 0.5f;
    farGlass->material = Material::Solid({1, 1, 1, 0.3f});
    const FrameView frame = RenderList::Collect(engine, Quality(100));
    EXPECT_EQ(Names(frame.cameras[0], {nearGlass, farGlass, wall}),
              (std::vector<std::string>{"Wall"}));
    // The instance list is passed empty because these draws must each carry their own matrix; an
    // instanced one would make at() throw.
    EXPECT_EQ(Names(frame.cameras[0].transparent, {}, {nearGlass, farGlass, wall}),
              (std::vector<std::string>{"FarGlass", "NearGlass"}));
}

TEST_F(RenderListTest, ShadowsNeedTheQualityLevelAndALightThatCastsThem) {
    AddCamera("Camera", {0, 2, 0}, {10, 0, 0})->gameObject().SetTag("MainCamera");
    MeshRenderer* box = AddBox("Box", {0, 1, 15});
    MeshRenderer* farBox = AddBox("FarBox", {0, 1, 400});
    GameObject* sun = engine.CreateObject("Sun");
    sun->transform().SetEulerAngles({50, 30, 0});
    Light* light = sun->AddComponent<Light>();

    EXPECT_FALSE(RenderList::Collect(engine, Quality(700, false)).shadow.enabled);
    const FrameView frame = RenderList::Collect(engine, Quality(700, true));
    ASSERT_TRUE(frame.shadow.enabled);
    EXPECT_TRUE(frame.hasLight);
    // FarBox, at 400 m, is inside the draw distance of 700 m but well beyond the 80 m that shadows
    // reach, so only Box casts.
    EXPECT_EQ(Names(frame.shadow.casters, frame.shadow.instances, {box, farBox}),
              (std::vector<std::string>{"Box"}));
    box->castShadows = false;
    // A box that casts nothing empties the list of casters, whereas switching off the light's
    // shadows below disables the whole pass.
    EXPECT_TRUE(RenderList::Collect(engine, Quality(700, true)).shadow.casters.empty());
    light->shadows = false;
    EXPECT_FALSE(RenderList::Collect(engine, Quality(700, true)).shadow.enabled);
}

TEST(RenderListMaths, ShadowBoxCoversTheGroundInFrontOfTheCamera) {
    const Mat4 box = RenderList::ShadowMatrix({0, 2, 0}, {0, 0, 1},
                                              glm::normalize(Vec3(0.3f, -1, 0.2f)), 80, 1024);
    // A sphere of radius 0 tests a bare point. The points lie close by, far off, to the side and
    // 12 m up, all within the 80 m reach; the one that must fail lies 200 m behind the camera.
    for (const Vec3& point : {Vec3(0, 0, 5), Vec3(0, 0, 60), Vec3(20, 0, 30), Vec3(0, 12, 30)}) {
        EXPECT_TRUE(RenderList::SphereInView(box, point, 0)) << point.x << " " << point.z;
    }
    EXPECT_FALSE(RenderList::SphereInView(box, {0, 0, -200}, 1));
}

TEST(RenderListMaths, WorldSphereFollowsScaleAndPlacement) {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{-1, -1, -1}, {1, 1, 1}};
    Vec3 center;
    float radius = 0;
    const Mat4 model = glm::scale(glm::translate(Mat4(1), Vec3(5, 0, 0)), Vec3(2, 2, 2));
    RenderList::WorldSphere(*mesh, model, center, radius);
    EXPECT_NEAR(center.x, 5.0f, 1e-5f);
    // The corners at -1 and 1 give a half diagonal of sqrt(3), and the scale of 2 doubles it to
    // about 3.46. The centre moves with the translation to x 5.
    EXPECT_NEAR(radius, 2 * std::sqrt(3.0f), 1e-4f);
}

}  // namespace
}  // namespace lockhaul
