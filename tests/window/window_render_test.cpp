// The renderer on a real OpenGL ES 3.0 context: what the pictures show, not just what was
// gathered. These need a display (the CI runs them under Xvfb with Mesa's software renderer
// through scripts/window_test.sh, which sets LOCKHAUL_WINDOW_TESTS=1); elsewhere they skip.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/gpu_cache.hpp"
#include "platform/render/light.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_list.hpp"
#include "platform/render/render_settings.hpp"
#include "platform/render/scene_renderer.hpp"
#include "platform/render/screenshot.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/static_batcher.hpp"
#include "platform/render/texture.hpp"
#include "window/picture_checks.hpp"

namespace lockhaul {
namespace {

using testing::Picture;
using testing::Region;
using testing::Rgb;

// Renders small scenes into one real OpenGL ES window and judges the pixels read back. The window
// and context are made once for the whole suite, while each test gets its own engine, GPU cache
// and scene renderer. A test fills the engine with shapes, cameras and lights; a frame is then
// collected from the engine, drawn through the cache, read back and only then swapped. Tests about
// batching or instancing do these steps themselves, so that they can look at or change the
// collected frame before it is drawn. Without a context the tests skip with the stored reason.
class WindowRenderTest : public ::testing::Test {
protected:
    // Runs once before the first test. Each early return leaves `context_` null and a reason in
    // `skipReason_`, and SetUp turns that pair into a skip, so a machine without a display reports
    // skips and not failures.
    static void SetUpTestSuite() {
        const char* enabled = std::getenv("LOCKHAUL_WINDOW_TESTS");
        if (!enabled || std::string(enabled) != "1") {
            skipReason_ = "set LOCKHAUL_WINDOW_TESTS=1 with a display (scripts/window_test.sh)";
            return;
        }
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            skipReason_ = std::string("no video: ") + SDL_GetError();
            return;
        }
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before both calls below.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("render test", 0, 0, 320, 180, SDL_WINDOW_OPENGL);
        context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
        if (!context_) {
            skipReason_ = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
            return;
        }
        // The drawable can differ from the 320x180 asked for, for instance on a high-density
        // display. The tests take their pixel positions from the measured size, never from the
        // request.
        SDL_GL_GetDrawableSize(window_, &width_, &height_);
    }
    // gtest calls this even when the set-up gave up early, hence the null checks. The context goes
    // before the window it was made for, and SDL_Quit comes last because it shuts down the video
    // system both depend on.
    static void TearDownTestSuite() {
        if (context_) {
            SDL_GL_DeleteContext(context_);
        }
        if (window_) {
            SDL_DestroyWindow(window_);
        }
        SDL_Quit();
        context_ = nullptr;
        window_ = nullptr;
    }

    // A skip here keeps the test body from running, but gtest still calls TearDown, which
    // therefore cannot assume that a context or an engine exists.
    void SetUp() override {
        if (!context_) {
            GTEST_SKIP() << skipReason_;
        }
        Log::SetEcho(false);
        engine_ = std::make_unique<Engine>();
    }
    // The cache and the scene renderer belong to this one test while the context lives on for the
    // next, so their GL objects are given back here, while the context is still there to take
    // them. `engine_` may be null after a skip; resetting it then does nothing.
    void TearDown() override {
        if (context_) {
            cache_.Release();
            scene_.Release();
        }
        engine_.reset();
        Log::SetEcho(true);
    }

    Engine& engine() { return *engine_; }

    // Angles are in degrees, and a positive first angle tilts the view down: {90, 0, 0} looks
    // straight at the ground. The clear colour is pure blue so that tests can tell empty sky from
    // the shapes, which are given other colours.
    Camera* AddCamera(Vec3 position, Vec3 euler) {
        GameObject* object = engine().CreateObject("Camera");
        object->transform().SetPosition(position);
        object->transform().SetEulerAngles(euler);
        auto* camera = object->AddComponent<Camera>();
        camera->clearColor = {0, 0, 1, 1};
        return camera;
    }
    // Each call makes a material of its own, so two shapes from here do not share a look. Tests
    // that want one instanced draw overwrite `material` with a common one. Shapes are unlit unless
    // asked, which lets a colour of 1 arrive in the picture as 255.
    MeshRenderer* AddShape(const char* primitive, Vec3 size, Vec3 position, Color color,
                           bool lit = false) {
        GameObject* object = engine().CreateObject(primitive);
        object->transform().SetPosition(position);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->primitive = primitive;
        renderer->size = size;
        renderer->material = Material::Solid(color, lit);
        return renderer;
    }
    // Tests that compare exact colours call this first, since fog is on unless it is switched off:
    // WhiteFog below sets only colour and range and still gets fog.
    void NoFog() { engine().CreateObject("Settings")->AddComponent<RenderSettings>()->fog = false; }
    // White fog from `start` to `end` metres.
    void WhiteFog(float start, float end) {
        auto* fog = engine().CreateObject("Settings")->AddComponent<RenderSettings>();
        fog->fogColor = {1, 1, 1, 1};
        fog->fogStart = start;
        fog->fogEnd = end;
    }
    // Sized for the real drawable, so `scale` alone decides whether a test draws at a reduced
    // resolution. The 1024 is passed only with shadows on; without them that field is 0.
    RenderQuality Quality(bool shadows = false, float scale = 1) const {
        QualityLevel level{"test", scale, shadows, shadows ? 1024 : 0, 500};
        return RenderQuality::For(level, width_, height_);
    }
    // Collects the scene afresh on each call, so changes made to objects between two calls show in
    // the second picture. It collects without a StaticBatcher, so tests of merged chunks have to
    // draw their own frames. The pixels are read before the swap because the back buffer's content
    // is undefined after it.
    Picture Render(const RenderQuality& quality) {
        const FrameView frame = RenderList::Collect(engine(), quality);
        scene_.Draw(frame, cache_, width_, height_);
        Picture picture{width_, height_, Screenshot::ReadFramebuffer(width_, height_)};
        SDL_GL_SwapWindow(window_);
        return picture;
    }
    // On a 320x180 drawable this is the pixel at column 160, row 90.
    static Rgb Centre(const Picture& picture) {
        return picture.At(picture.width / 2, picture.height / 2);
    }

    // Shared by the whole suite, since SetUpTestSuite is static and has no fixture object to store
    // them in.
    static inline std::string skipReason_;
    static inline SDL_Window* window_ = nullptr;
    static inline SDL_GLContext context_ = nullptr;
    static inline int width_ = 320;
    static inline int height_ = 180;
    std::unique_ptr<Engine> engine_;
    GpuCache cache_;
    SceneRenderer scene_;
};

// The same camera looks at one plane from both sides. Unlit red must arrive as a full 255 from
// above, while from below the pixel has to be the blue background.
TEST_F(WindowRenderTest, SurfacesShowOnlyTheirFrontFace) {
    NoFog();
    AddShape("plane", {50, 1, 50}, {0, 0, 0}, {1, 0, 0, 1});
    Camera* camera = AddCamera({0, 10, 0}, {90, 0, 0});  // above, looking down: the plane's face
    EXPECT_EQ(Centre(Render(Quality())).r, 255);
    camera->transform().SetPosition({0, -10, 0});
    camera->transform().SetEulerAngles({-90, 0, 0});  // below, looking up: its back is culled
    const Rgb behind = Centre(Render(Quality()));
    EXPECT_LT(behind.r, 128) << "the plane's back shows";
    EXPECT_GT(behind.b, 200) << "the sky of the camera's clear colour";
}

// Fog is left on here, unlike in most tests of this suite, because the sky takes its horizon
// colour from it.
TEST_F(WindowRenderTest, TheSkyFadesFromTheHorizonUpAndShowsTheSun) {
    GameObject* settings = engine().CreateObject("Settings");
    settings->AddComponent<RenderSettings>()->fogColor = {1, 1, 1, 1};  // the horizon's colour
    GameObject* sun = engine().CreateObject("Sun");
    sun->transform().SetEulerAngles({20, 200, 0});  // low in the sky, ahead and a little left
    sun->AddComponent<Light>()->shadows = false;
    Camera* camera = AddCamera({0, 2, 0}, {-25, 0, 0});  // looking up over the horizon
    const Picture picture = Render(Quality());
    // Near the horizon the sky is the fog's white; up high the camera's blue.
    const Rgb high = picture.Mean({0, 0, 1, 0.1f});
    // Rows count from the top, so this is the lowest tenth of the picture, the part nearest the
    // horizon with the camera tilted 25 degrees up.
    const Rgb low = picture.Mean({0, 0.9f, 1, 1});
    EXPECT_GT(low.r, high.r + 40) << "no gradient from the horizon up";
    EXPECT_GT(high.b, high.r + 40) << "the zenith is not blue";
    // The sun's disc where its light comes from.
    const Vec3 eye = camera->transform().position();
    // `direction()` is the way the light travels, so stepping against it from the eye leads
    // towards the sun. The distance of 100 does not matter for the result, as each point on that
    // line falls on the same pixel.
    const Vec3 at =
        camera->WorldToViewportPoint(eye - 100.0f * sun->GetComponent<Light>()->direction(),
                                     static_cast<float>(width_) / static_cast<float>(height_));
    // A point behind the camera can also project to plausible x and y values, so the depth is
    // checked before they are used. The margins of a tenth then keep the sampled pixel well inside
    // the picture.
    ASSERT_GT(at.z, 0) << "the sun is behind the camera";
    ASSERT_TRUE(at.x > 0.1f && at.x < 0.9f && at.y > 0.1f && at.y < 0.9f) << at.x << ", " << at.y;
    // Viewport y grows upwards and picture rows grow downwards, hence 1 - y: a y of 0.25 on 180
    // rows lands on row 135.
    const Rgb disc =
        picture.At(static_cast<int>(at.x * width_), static_cast<int>((1 - at.y) * height_));
    // Red and green tell the white disc from the blue sky; the blue channel is high in both and
    // would prove nothing.
    EXPECT_GT(disc.r, 235);
    EXPECT_GT(disc.g, 235);
}

// Only the sun turns between the two pictures, so the difference in brightness can come from
// nothing but the angle between the light and the plane's upward face.
TEST_F(WindowRenderTest, TheSunLightsFacesTurnedToIt) {
    NoFog();
    GameObject* sun = engine().CreateObject("Sun");
    sun->transform().SetEulerAngles({90, 0, 0});  // shining straight down
    sun->AddComponent<Light>()->shadows = false;
    AddShape("plane", {50, 1, 50}, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, true);
    AddCamera({0, 10, 0}, {90, 0, 0});
    const int lit = Centre(Render(Quality())).g;
    sun->transform().SetEulerAngles({-90, 0, 0});  // shining up from below the ground
    const int unlit = Centre(Render(Quality())).g;
    EXPECT_GT(lit, unlit + 60) << lit << " vs " << unlit;
}

TEST_F(WindowRenderTest, MapIconsShowOnlyInTheMapCornerOnTheirLayer) {
    NoFog();
    AddShape("plane", {200, 1, 200}, {0, 0, 0}, {0.3f, 0.3f, 0.3f, 1});
    Camera* main = AddCamera({0, 3, -12}, {10, 0, 0});
    // Clears bit 8, the layer given to the icon further down. The map camera keeps its default
    // mask and so still draws it.
    main->cullingMask = ~(1 << 8);
    Camera* map = AddCamera({0, 50, 0}, {90, 0, 0});
    map->orthographic = true;
    map->orthographicSize = 12;
    // The viewport is measured from the bottom left, as x, y, width and height. Its top edge is at
    // 0.65 + 0.33 = 0.98, which is 0.02 from the top of the picture, and its bottom edge 0.35 from
    // the top: the `corner` region below. Its middle is at 0.84 across and 0.185 down.
    map->viewport = {0.7f, 0.65f, 0.28f, 0.33f};
    map->depth = 1;
    map->clearColor = {0, 1, 0, 1};
    GameObject* icon = engine().CreateObject("Icon");
    icon->transform().SetPosition({0, 0.5f, 0});
    auto* sprite = icon->AddComponent<SpriteRenderer>();
    sprite->color = {1, 0, 1, 1};
    sprite->size = {6, 6};
    sprite->layer = 8;

    const Picture picture = Render(Quality());
    const std::vector<Rgb> magenta = {{255, 0, 255}};
    const Region corner{0.7f, 0.02f, 0.98f, 0.35f};  // the map's viewport, top-right on screen
    // Ends at 0.65 across and starts at 0.4 down, clear of the map's corner, so the icon's magenta
    // there cannot spoil the check on the main view.
    const Region mainView{0.05f, 0.4f, 0.65f, 0.95f};
    // In the corner: the map's ground and the icon in its middle.
    const Rgb mapCentre =
        picture.At(static_cast<int>(width_ * 0.84f), static_cast<int>(height_ * 0.185f));
    EXPECT_EQ(mapCentre.r, 255);
    EXPECT_EQ(mapCentre.g, 0);
    EXPECT_EQ(mapCentre.b, 255);
    // With 12 as half the height, the map shows about 24 by 36 metres, of which the 6 by 6 icon
    // fills some 4%. The share unlike magenta is then near 0.96, under the limit, while a map with
    // no icon would give 1.
    EXPECT_LT(picture.ShareUnlike(corner, magenta, 8), 0.98) << "the icon is a few % of the map";
    // The main view shows the ground but never the icon.
    EXPECT_DOUBLE_EQ(picture.ShareUnlike(mainView, magenta, 8), 1.0);
    EXPECT_GT(picture.ShareUnlike(mainView, {{0, 0, 255}}, 8), 0.5) << "ground, not sky";
}

// Draws one scene with shadows off and on and compares two patches of ground in each picture. The
// sunny patch guards against a pass where shadows merely darken the whole picture.
TEST_F(WindowRenderTest, ShadowsOnTheHigherLevelsDarkenTheGroundBehindABox) {
    NoFog();
    GameObject* sun = engine().CreateObject("Sun");
    sun->transform().SetEulerAngles({60, 0, 0});  // from behind the camera, falling forwards
    sun->AddComponent<Light>();
    AddShape("plane", {200, 1, 200}, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, true);
    AddShape("box", {4, 8, 4}, {0, 4, 0}, {0.8f, 0.2f, 0.2f, 1}, true);
    AddCamera({0, 25, 0}, {90, 0, 0})->gameObject().SetTag("MainCamera");
    // The shadow falls forwards (+Z), which is up on this picture: the ground from 2 m to
    // 6.6 m beyond the box's centre, a fifth of the picture above its middle.
    const Picture without = Render(Quality(false));
    const Picture with = Render(Quality(true));
    // Both patches span the same columns, one above the box in the picture and one below it, where
    // the sun comes from and no shadow falls.
    const Region shadowed{0.47f, 0.29f, 0.53f, 0.37f};
    const Region sunny{0.47f, 0.67f, 0.53f, 0.77f};
    // Averages green over a region whose right and bottom edges are left out. On 320x180 the
    // shadowed patch covers columns 150 to 168 and rows 52 to 65, 266 pixels. An empty region
    // gives 0, as the divisor is kept at 1 or more.
    auto mean = [](const Picture& p, Region r) {
        long sum = 0, n = 0;
        for (int y = static_cast<int>(r.top * p.height); y < static_cast<int>(r.bottom * p.height);
             ++y) {
            for (int x = static_cast<int>(r.left * p.width);
                 x < static_cast<int>(r.right * p.width); ++x) {
                sum += p.At(x, y).g;
                ++n;
            }
        }
        return static_cast<double>(sum) / static_cast<double>(std::max(n, 1L));
    };
    // With shadows off the patches must match, which shows that they are fit to compare: a patch
    // reaching onto the red box would have a different green.
    EXPECT_NEAR(mean(without, shadowed), mean(without, sunny), 3);
    EXPECT_LT(mean(with, shadowed), mean(with, sunny) - 25);
    EXPECT_NEAR(mean(with, sunny), mean(without, sunny), 3) << "light stays where no shadow is";
}

// Two boxes drawn as one instanced caster must throw two shadows, one in each half of the picture.
// A shadow pass that ignored the instances would leave at least one half without any.
TEST_F(WindowRenderTest, InstancedCastersEachThrowTheirShadow) {
    NoFog();
    GameObject* sun = engine().CreateObject("Sun");
    sun->transform().SetEulerAngles({60, 0, 0});
    sun->AddComponent<Light>();
    AddShape("plane", {200, 1, 200}, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, true);
    // One material for both boxes, replacing those AddShape made, so that they are gathered into a
    // single draw with two instances.
    auto red = Material::Solid({0.8f, 0.2f, 0.2f, 1}, true);
    for (float x : {-6.0f, 6.0f}) {
        AddShape("box", {3, 8, 3}, {x, 4, 0}, {1, 1, 1, 1}, true)->material = red;
    }
    AddCamera({0, 25, 0}, {90, 0, 0})->gameObject().SetTag("MainCamera");
    const FrameView frame = RenderList::Collect(engine(), Quality(true));
    // Without this check the test could pass with two separate casters and say nothing about
    // instancing.
    ASSERT_TRUE(std::any_of(frame.shadow.casters.begin(), frame.shadow.casters.end(),
                            [](const MeshDraw& d) { return d.instanceCount == 2; }));
    // Grey ground well darker than the sunlit ground, in each half of the picture.
    const auto shadowPixels = [](const Picture& p, bool left) {
        // The reference pixel lies between the boxes at x = -6 and 6 and below the middle of the
        // picture, on the side away from the shadows.
        const Rgb sunny = p.At(p.width / 2, p.height * 3 / 4);
        int count = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = left ? 0 : p.width / 2; x < (left ? p.width / 2 : p.width); ++x) {
                const Rgb c = p.At(x, y);
                // The channels must lie within 8 of each other, which leaves out the red boxes
                // however dark their faces are. Each match adds 1 to the count.
                count += std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8 && c.g + 25 < sunny.g;
            }
        }
        return count;
    };
    const Picture without = Render(Quality(false));
    const Picture with = Render(Quality(true));
    for (bool left : {true, false}) {
        // Zero without shadows proves that the filter counts no other dark grey, so the counts in
        // the next check are shadow pixels alone.
        EXPECT_EQ(shadowPixels(without, left), 0) << (left ? "left" : "right");
        EXPECT_GT(shadowPixels(with, left), 100) << (left ? "left" : "right");
    }
}

// The picture read back has the window's size at both scales, so a smaller image that was not
// stretched over it would leave pixels of another colour. A share of exactly 0 allows not one of
// them.
TEST_F(WindowRenderTest, AReducedResolutionStillFillsTheWindow) {
    NoFog();
    AddShape("plane", {50, 1, 50}, {0, 0, 0}, {1, 0.5f, 0, 1});
    AddCamera({0, 10, 0}, {90, 0, 0});
    const Picture full = Render(Quality(false, 1));
    const Picture half = Render(Quality(false, 0.5f));
    for (const Picture* picture : {&full, &half}) {
        EXPECT_EQ(Centre(*picture).r, 255);
        EXPECT_NEAR(Centre(*picture).g, 128, 2);
        EXPECT_DOUBLE_EQ(picture->ShareUnlike({}, {{255, 128, 0}}, 3), 0.0)
            << "the plane covers the whole picture";
    }
}

// Both boxes are black, so red directly reads as the amount of white fog. The near box's front is
// 9.5 m away, before the fog starts, and stays black. The far one's is 94.5 m away: (94.5 - 20) /
// 80 is about 0.93, or a red near 237.
TEST_F(WindowRenderTest, FogFadesFarThingsIntoTheFogColour) {
    WhiteFog(20, 100);
    AddShape("box", {4, 4, 1}, {-4, 0, 10}, {0, 0, 0, 1});
    AddShape("box", {40, 40, 1}, {0, 0, 95}, {0, 0, 0, 1});
    AddCamera({0, 0, 0}, {0, 0, 0});
    const Picture picture = Render(Quality());
    const Rgb nearBox = picture.At(static_cast<int>(width_ * 0.3f), height_ / 2);
    // Just right of the middle, past the near box, which ends at x = -2 and would otherwise hide
    // the far one.
    const Rgb farBox = picture.At(static_cast<int>(width_ * 0.55f), height_ / 2);
    EXPECT_LT(nearBox.r, 10);
    EXPECT_GT(farBox.r, 200);
}

TEST_F(WindowRenderTest, FogGrowsWithTheDistanceFromTheEyeInEveryViewport) {
    WhiteFog(20, 100);
    // Thin black boards 60 m from the eye, one ahead and one off to the side: halfway into the
    // fog both, though the one aside is nearer along the view axis.
    const float kDistance = 60;
    // At 20 degrees aside the depth along the view axis is 60 * cos 20, about 56.4 m. Fog measured
    // by that depth would give (56.4 - 20) / 80 = 0.45, a red near 116 and outside the 128 +/- 4
    // accepted below. Measured from the eye it is 0.5, or 128.
    const float angles[] = {0, 20};
    for (float degrees : angles) {
        const float a = glm::radians(degrees);
        AddShape("box", {3, 3, 0.1f}, kDistance * Vec3(std::sin(a), 0, std::cos(a)), {0, 0, 0, 1});
    }
    Camera* camera = AddCamera({0, 0, 0}, {0, 0, 0});
    struct Case {
        const char* name;
        Vec4 viewport;
        float scale;
    };
    const Case cases[] = {
        {"the whole window", {0, 0, 1, 1}, 1},
        {"the window's right half", {0.5f, 0, 0.5f, 1}, 1},
        {"the top left quarter", {0, 0.5f, 0.5f, 0.5f}, 1},
        {"a reduced resolution", {0, 0, 1, 1}, 0.5f},
    };
    for (const Case& c : cases) {
        camera->viewport = c.viewport;
        const Picture picture = Render(Quality(false, c.scale));
        // The shape of the viewport, not of the window: the right half of 320x180 is 160 by 180,
        // an aspect of about 0.89. The window's aspect would put the board aside at the wrong
        // column.
        const float aspect = c.viewport.z * static_cast<float>(width_) /
                             (c.viewport.w * static_cast<float>(height_));
        for (float degrees : angles) {
            const float a = glm::radians(degrees);
            const Vec3 at =
                camera->WorldToViewportPoint(kDistance * Vec3(std::sin(a), 0, std::cos(a)), aspect);
            // Goes from viewport to window to pixel, flipping y for the rows. In the top left
            // quarter the board straight ahead, at (0.5, 0.5), lands on column 80 and row 45.
            const int x = static_cast<int>((c.viewport.x + at.x * c.viewport.z) * width_);
            const int y = static_cast<int>((1 - c.viewport.y - at.y * c.viewport.w) * height_);
            EXPECT_NEAR(picture.At(x, y).r, 128, 4)
                << c.name << ", " << degrees << " degrees aside";
        }
    }
}

// Draws one scene in three ways, as an instanced draw, as single draws and as a merged chunk, and
// holds the first and last against the single draws. Fog, a slanting sun and shadows are all on,
// so that a wrong position or normal in one way shows as a difference in colour.
TEST_F(WindowRenderTest, APlacedMeshLooksTheSameInstancedOrMergedIntoTheWorld) {
    WhiteFog(8, 40);
    GameObject* sun = engine().CreateObject("Sun");
    sun->transform().SetEulerAngles({35, 60, 0});
    sun->AddComponent<Light>();
    AddShape("plane", {200, 1, 200}, {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, true);
    // Two turned and stretched copies of one box in one look: drawn as one instanced call.
    auto white = Material::Solid({1, 1, 1, 1}, true);
    const Vec3 places[] = {{-2.5f, 1.5f, 0}, {3, 2, 5}};
    // Turned about several axes and scaled unevenly, so that an error in how one of the paths
    // transforms normals cannot hide behind symmetry.
    const Vec3 turns[] = {{0, 30, 0}, {10, -50, 15}};
    for (int i = 0; i < 2; ++i) {
        MeshRenderer* box = AddShape("box", {2, 3, 2}, places[i], {1, 1, 1, 1}, true);
        box->material = white;
        box->color = {0.9f, 0.3f, 0.2f, 1};
        box->transform().SetEulerAngles(turns[i]);
        box->transform().SetLocalScale({1, 1.5f, 0.7f});
    }
    AddCamera({0, 6, -9}, {30, 0, 0})->gameObject().SetTag("MainCamera");
    // Does what Render does from the drawing on, but takes a frame that was collected earlier, so
    // the test can rewrite its draws first.
    const auto draw = [&](const FrameView& frame) {
        scene_.Draw(frame, cache_, width_, height_);
        Picture picture{width_, height_, Screenshot::ReadFramebuffer(width_, height_)};
        SDL_GL_SwapWindow(window_);
        return picture;
    };
    // Each instanced draw split into draws of one, placed by the draw's own matrix.
    const auto split = [](std::vector<MeshDraw>& draws, const std::vector<MeshInstance>& at) {
        std::vector<MeshDraw> single;
        for (const MeshDraw& d : draws) {
            for (int i = 0; i < d.instanceCount; ++i) {
                MeshDraw one = d;
                if (d.instanceCount > 1) {
                    one.instanceCount = 1;
                    // Instances of one draw lie side by side in the shared list, starting at
                    // `firstInstance`. Draws that already stand for one object keep the matrix
                    // they came with.
                    one.model = at[static_cast<size_t>(d.firstInstance + i)].model;
                    one.tint = at[static_cast<size_t>(d.firstInstance + i)].tint;
                }
                single.push_back(one);
            }
        }
        draws = single;
    };
    FrameView frame = RenderList::Collect(engine(), Quality(true));
    ASSERT_EQ(frame.cameras.at(0).opaque.size(), 2u) << "the ground and the instanced boxes";
    const Picture instanced = draw(frame);
    split(frame.cameras[0].opaque, frame.cameras[0].instances);
    // The shadow pass has its own draws and its own instance list, so it is split as well;
    // otherwise the second picture would still depend on instanced casters.
    split(frame.shadow.casters, frame.shadow.instances);
    ASSERT_EQ(frame.cameras[0].opaque.size(), 3u);
    const Picture placed = draw(frame);
    StaticBatcher batcher;
    // The batcher has to see the unchanged scene for a number of frames before it merges, hence
    // one pass more than kSettleFrames. Each pass replaces `frame`, so the split draws are gone
    // and the last one holds the merged world.
    for (int i = 0; i <= StaticBatcher::kSettleFrames; ++i) {
        frame = RenderList::Collect(engine(), Quality(true), &batcher);
    }
    ASSERT_FALSE(batcher.chunks().empty());
    const Picture merged = draw(frame);

    const Picture unshadowed = Render(Quality(false));
    // Three pictures that all lacked shadows, or the boxes, would agree perfectly. This check and
    // the count of red pixels after it, at least a fiftieth of the picture, rule that out.
    EXPECT_GT(placed.MeanDifference(unshadowed), 0.4) << "no shadows were drawn";
    int red = 0;
    for (int y = 0; y < placed.height; ++y) {
        for (int x = 0; x < placed.width; ++x) {
            red += placed.At(x, y).r > placed.At(x, y).g + 60 ? 1 : 0;
        }
    }
    EXPECT_GT(red, placed.width * placed.height / 50) << "the boxes do not show";
    // Alike but for a pixel here and there along an edge, where rounding tips it over.
    EXPECT_LT(instanced.MeanDifference(placed), 0.05);
    EXPECT_LT(merged.MeanDifference(placed), 0.05);
}

// Pixels of the middle row within 40 of `colour` on every channel.
int RowPixelsLike(const Picture& picture, Rgb colour) {
    int count = 0;
    for (int x = 0; x < picture.width; ++x) {
        const Rgb p = picture.At(x, picture.height / 2);
        // The bounds are strict: for pure red this takes a red of 216 and up with green and blue
        // of 39 and below.
        count += std::abs(p.r - colour.r) < 40 && std::abs(p.g - colour.g) < 40 &&
                         std::abs(p.b - colour.b) < 40
                     ? 1
                     : 0;
    }
    return count;
}

// Two boxes with different textures end up in a single draw, so each piece must find its own
// layer. A wrong layer index would paint both boxes in one colour and fail one of the last two
// checks.
TEST_F(WindowRenderTest, MergedPiecesShowEachOneTheirOwnTextureFromTheArray) {
    NoFog();
    const auto solid = [](int size, unsigned char r, unsigned char g) {
        std::vector<unsigned char> rgba;
        for (int i = 0; i < size * size; ++i) {
            rgba.insert(rgba.end(), {r, g, 0, 255});
        }
        std::string error;
        return Texture::FromPixels(size, size, std::move(rgba), error);
    };
    // Pictures of two sizes: the smaller is scaled up to the array's layer size.
    // In one grid cell (x and z from 0 on), so in one chunk.
    AddShape("box", {4, 1, 4}, {3, 0, 5}, {1, 1, 1, 1})->material->texture = solid(8, 255, 0);
    AddShape("box", {4, 1, 4}, {9, 0, 5}, {1, 1, 1, 1})->material->texture = solid(16, 0, 255);
    // Above the midpoint between the boxes, which span x from 1 to 5 and from 7 to 11, so the
    // middle row of the picture crosses both.
    AddCamera({6, 10, 5}, {90, 0, 0});
    StaticBatcher batcher;
    FrameView frame;
    for (int i = 0; i <= StaticBatcher::kSettleFrames; ++i) {
        frame = RenderList::Collect(engine(), Quality(), &batcher);
    }
    ASSERT_EQ(frame.cameras.at(0).opaque.size(), 1u) << "one merged draw for both";
    ASSERT_NE(frame.cameras[0].opaque[0].textureLayers, nullptr);
    // Drawn by hand, because Render would collect again without the batcher and show the separate
    // boxes.
    scene_.Draw(frame, cache_, width_, height_);
    const Picture picture{width_, height_, Screenshot::ReadFramebuffer(width_, height_)};
    SDL_GL_SwapWindow(window_);
    EXPECT_GT(RowPixelsLike(picture, {255, 0, 0}), width_ / 10) << "the red box";
    EXPECT_GT(RowPixelsLike(picture, {0, 255, 0}), width_ / 10) << "the green box";
}

TEST_F(WindowRenderTest, InstancedCopiesStandEachInItsPlaceAndTint) {
    NoFog();
    auto white = Material::Solid({1, 1, 1, 1}, false);
    // The third tint is magenta and not blue, so that it cannot be mistaken for the sky. The
    // shared white material leaves each tint as it is.
    const Color tints[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        // The boxes stand at x = -4, 0 and 4 and are 2 m wide, which leaves 2 m of sky between
        // neighbours. Copies drawn on top of each other would hide some of the tints.
        MeshRenderer* box = AddShape("box", {2, 1, 2}, {-4.0f + 4.0f * i, 0, 0}, {1, 1, 1, 1});
        box->material = white;
        box->color = tints[i];
    }
    AddCamera({0, 10, 0}, {90, 0, 0});
    const FrameView frame = RenderList::Collect(engine(), Quality());
    ASSERT_EQ(frame.cameras.at(0).opaque.size(), 1u);
    ASSERT_EQ(frame.cameras[0].opaque[0].instanceCount, 3);
    const Picture picture = Render(Quality());
    for (const Rgb colour : {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{255, 0, 255}}) {
        EXPECT_GT(RowPixelsLike(picture, colour), width_ / 20)
            << int(colour.r) << "," << int(colour.g) << "," << int(colour.b);
    }
    EXPECT_GT(RowPixelsLike(picture, {0, 0, 255}), width_ / 10) << "sky between them";
}

TEST_F(WindowRenderTest, InstancedCopiesAreLitAsOneDrawnAlone) {
    NoFog();
    GameObject* sun = engine().CreateObject("Sun");
    sun->transform().SetEulerAngles({90, 0, 0});  // shining straight down on the tops
    sun->AddComponent<Light>()->shadows = false;
    auto grey = Material::Solid({0.6f, 0.6f, 0.6f, 1}, true);
    MeshRenderer* alone = AddShape("box", {2, 1, 2}, {0, 0, 0}, {1, 1, 1, 1}, true);
    alone->material = grey;
    AddCamera({0, 10, 0}, {90, 0, 0});
    const Picture single = Render(Quality());
    // The brightness of the box drawn alone, taken before the copies exist, is the colour that
    // their tops are matched against.
    const Rgb top = Centre(single);
    // Turned and stretched copies: their tops still face the sun, so they are as bright.
    for (float x : {-4.0f, 4.0f}) {
        MeshRenderer* copy = AddShape("box", {2, 1, 2}, {x, 0, 0}, {1, 1, 1, 1}, true);
        copy->material = grey;
        // Turns of -40 and 40 degrees about the vertical axis, which leave the tops facing
        // straight up.
        copy->transform().SetEulerAngles({0, x * 10, 0});
        copy->transform().SetLocalScale({1, 2, 0.8f});
    }
    const FrameView frame = RenderList::Collect(engine(), Quality());
    ASSERT_EQ(frame.cameras.at(0).opaque.size(), 1u);
    ASSERT_EQ(frame.cameras[0].opaque[0].instanceCount, 3);
    const Picture copies = Render(Quality());
    EXPECT_GT(top.g, 100) << "lit from above";
    // Lying askew, each copy's top is crossed by the middle row for a little more than the 2 m of
    // the lone box. The lone box with just one bright copy would reach about 2.3 times the single
    // width, so 2.5 needs all three tops lit alike.
    EXPECT_GT(RowPixelsLike(copies, top), RowPixelsLike(single, top) * 2.5) << top.g;
}

TEST_F(WindowRenderTest, AfterALostContextEverythingIsRebuilt) {
    NoFog();
    AddShape("plane", {50, 1, 50}, {0, 0, 0}, {0, 1, 0, 1});
    AddCamera({0, 10, 0}, {90, 0, 0});
    const Picture before = Render(Quality());
    ASSERT_GT(cache_.meshCount(), 0u);
    // What a phone does to a paused app's context: every GL name is gone.
    cache_.Release();
    scene_.Release();
    cache_.Drop();
    scene_.Drop();
    // With no mesh left in the cache, the next picture can only come from data uploaded anew.
    EXPECT_EQ(cache_.meshCount(), 0u);
    const Picture after = Render(Quality());
    EXPECT_EQ(Centre(after).g, 255);
    // Compares the whole picture byte for byte, so a rebuild that differs anywhere, not just in
    // the centre, fails.
    EXPECT_EQ(before.rgba, after.rgba);
}

// Follows one merged chunk through its life: merged and uploaded, its vertices freed in main
// memory, drawn on from the GPU, then rebuilt when the GPU copy is gone too.
TEST_F(WindowRenderTest, MergedChunksFreeTheirVerticesAndComeBackAfterALostContext) {
    NoFog();
    AddShape("box", {4, 1, 4}, {3, 0, 5}, {1, 0, 0, 1});
    AddShape("box", {4, 1, 4}, {9, 0, 5}, {1, 0, 0, 1});
    AddCamera({6, 10, 5}, {90, 0, 0});
    StaticBatcher batcher;
    // A frame as the game draws it: freeing what the last one uploaded, then offering.
    const auto frame = [&] {
        batcher.FreeUploadedVertices(cache_);
        const FrameView view = RenderList::Collect(engine(), Quality(), &batcher);
        scene_.Draw(view, cache_, width_, height_);
        Picture picture{width_, height_, Screenshot::ReadFramebuffer(width_, height_)};
        SDL_GL_SwapWindow(window_);
        return picture;
    };
    Picture uploaded;
    for (int i = 0; i <= StaticBatcher::kSettleFrames; ++i) {
        uploaded = frame();
    }
    ASSERT_EQ(batcher.chunks().size(), 1u);
    // Held by reference to the end of the test, so the last check looks at this same mesh object
    // after the rebuild.
    const Mesh& merged = *batcher.chunks()[0]->mesh;
    EXPECT_TRUE(merged.positions.empty() && merged.indices.empty()) << "kept after its upload";
    EXPECT_GT(RowPixelsLike(uploaded, {255, 0, 0}), width_ / 10);
    // The vertices are already gone from main memory at this point, so this frame shows whether
    // drawing still needs them.
    const Picture freed = frame();
    EXPECT_EQ(freed.rgba, uploaded.rgba) << "the GPU copy draws on";
    EXPECT_GT(RowPixelsLike(freed, {255, 0, 0}), width_ / 10);

    cache_.Release();
    scene_.Release();
    cache_.Drop();
    scene_.Drop();
    // Neither the GPU nor the merged mesh holds the vertices now, so an identical picture means
    // they were put together again within this one frame.
    const Picture rebuilt = frame();
    EXPECT_EQ(rebuilt.rgba, uploaded.rgba) << "the chunk is rebuilt from its members' meshes";
    EXPECT_TRUE(merged.positions.empty()) << "and freed again once uploaded";
}

}  // namespace
}  // namespace lockhaul
