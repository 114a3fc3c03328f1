/*
 * Checks a Camera's geometry and its selection rules without drawing anything. Cameras are made as
 * components on objects of a real engine, placed by position and Euler angles, and then asked
 * where world points fall in the view, which pixels a viewport covers, how far they see and which
 * layers they take in. Viewport points run from 0 to 1 across the view with the middle at 0.5, and
 * their z is the distance ahead of the camera in world units.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/camera.hpp"

namespace lockhaul {
namespace {

class RenderCameraTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }

    Camera* MakeCamera(const char* name, Vec3 position, Vec3 euler) {
        GameObject* object = engine.CreateObject(name);
        object->transform().SetPosition(position);
        object->transform().SetEulerAngles(euler);
        return object->AddComponent<Camera>();
    }

    Engine engine;
};

TEST_F(RenderCameraTest, WorldAxesAppearAsOnScreen) {
    // Looking along +Z from the origin: +X is to the right of the view, +Y above it.
    Camera* camera = MakeCamera("Camera", {0, 0, 0}, {0, 0, 0});
    const Vec3 ahead = camera->WorldToViewportPoint({0, 0, 10}, 16.0f / 9);
    EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    EXPECT_GT(camera->WorldToViewportPoint({1, 0, 10}, 1).x, 0.5f);
    EXPECT_GT(camera->WorldToViewportPoint({0, 1, 10}, 1).y, 0.5f);
    // A point behind the camera gives a negative z, so a caller has to look at z before using x
    // and y.
    EXPECT_LT(camera->WorldToViewportPoint({0, 0, -10}, 1).z, 0.0f);
}

TEST_F(RenderCameraTest, ATurnedCameraSeesWhatItFaces) {
    // Yaw 90 turns forward to +X (a positive yaw turns right); then +Z is on the view's left.
    Camera* camera = MakeCamera("Camera", {5, 2, 0}, {0, 90, 0});
    const Vec3 ahead = camera->WorldToViewportPoint({15, 2, 0}, 1);
    EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    EXPECT_LT(camera->WorldToViewportPoint({15, 2, 3}, 1).x, 0.5f);
}

TEST_F(RenderCameraTest, FieldOfViewIsVerticalAndEdgesMapToTheViewportEdges) {
    Camera* camera = MakeCamera("Camera", {0, 0, 0}, {0, 0, 0});
    camera->fieldOfView = 90;
    // At 90 degrees vertically the top edge at distance d is d up; with aspect 2 the right edge
    // is 2d across.
    EXPECT_NEAR(camera->WorldToViewportPoint({0, 10, 10}, 2).y, 1.0f, 1e-5f);
    EXPECT_NEAR(camera->WorldToViewportPoint({20, 0, 10}, 2).x, 1.0f, 1e-5f);
}

TEST_F(RenderCameraTest, OrthographicSizeIsHalfTheViewHeight) {
    // A map camera looking straight down from 50 m: +X to the right, +Z (north) at the top.
    Camera* camera = MakeCamera("Map", {0, 50, 0}, {90, 0, 0});
    camera->orthographic = true;
    camera->orthographicSize = 20;
    const Vec3 north = camera->WorldToViewportPoint({0, 0, 20}, 1);
    EXPECT_NEAR(north.x, 0.5f, 1e-5f);
    EXPECT_NEAR(north.y, 1.0f, 1e-5f);
    EXPECT_NEAR(north.z, 50.0f, 1e-3f);
    // With aspect 1 the half width equals the half height, so 20 m to the right lands on the edge.
    EXPECT_NEAR(camera->WorldToViewportPoint({20, 0, 0}, 1).x, 1.0f, 1e-5f);
    // The distance does not change an orthographic view's size.
    EXPECT_NEAR(camera->WorldToViewportPoint({20, -30, 0}, 1).x, 1.0f, 1e-5f);
}

TEST_F(RenderCameraTest, ViewportFractionsBecomePixelsCutAtTheEdges) {
    struct Case {
        Vec4 viewport;
        PixelRect pixels;
    };
    // The fractions are x, y, width and height. In the third case 0.9 + 0.5 runs past 1, so the
    // width is cut to 1280 - 1152 = 128 pixels; a start at -0.5 keeps only the part from 0 to 0.5,
    // 640 pixels. A negative width becomes 0 while the position stays, and NaN for x still gives
    // the whole target.
    const Case cases[] = {
        {{0, 0, 1, 1}, {0, 0, 1280, 720}},
        {{0.75f, 0.7f, 0.25f, 0.3f}, {960, 504, 320, 216}},
        {{0.9f, 0.9f, 0.5f, 0.5f}, {1152, 648, 128, 72}},
        {{-0.5f, 0, 1, 1}, {0, 0, 640, 720}},
        {{0.2f, 0.2f, -0.1f, 0.5f}, {256, 144, 0, 360}},
        {{NAN, 0, 1, 1}, {0, 0, 1280, 720}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Camera::ViewportPixels(c.viewport, 1280, 720), c.pixels)
            << c.viewport.x << " " << c.viewport.y << " " << c.viewport.z << " " << c.viewport.w;
    }
}

TEST_F(RenderCameraTest, DrawDistanceCutsTheFarPlaneOnlyWhenNearer) {
    Camera* camera = MakeCamera("Camera", {0, 0, 0}, {0, 0, 0});
    camera->farClip = 500;
    EXPECT_FLOAT_EQ(camera->EffectiveFar(150), 150);
    EXPECT_FLOAT_EQ(camera->EffectiveFar(800), 500);
    // A draw distance of 0 means no limit, so the camera's own farClip stands.
    EXPECT_FLOAT_EQ(camera->EffectiveFar(0), 500);
    // A point between the two lies beyond the clip volume only when the draw distance applies.
    const Vec4 clip = camera->ProjectionMatrix(1, 150) * camera->ViewMatrix() * Vec4(0, 0, 200, 1);
    // After the divide by w the far plane lies at 1, so a point 200 m away is past it with the far
    // plane at 150 and inside with it at 500.
    EXPECT_GT(clip.z / clip.w, 1.0f);
    const Vec4 kept = camera->ProjectionMatrix(1, 0) * camera->ViewMatrix() * Vec4(0, 0, 200, 1);
    EXPECT_LT(kept.z / kept.w, 1.0f);
}

TEST_F(RenderCameraTest, BadLensValuesGiveAFiniteProjection) {
    Camera* camera = MakeCamera("Camera", {0, 0, 0}, {0, 0, 0});
    // These values would break a plain perspective formula: a zero angle divides by tan 0, and the
    // far plane lies behind the near one. The last aspect, 1.5, is an ordinary one, so it tests
    // the lens values alone.
    camera->fieldOfView = 0;
    camera->nearClip = -1;
    camera->farClip = -5;
    for (float aspect : {0.0f, -1.0f, NAN, 1.5f}) {
        const Mat4 p = camera->ProjectionMatrix(aspect);
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 4; ++row) {
                EXPECT_TRUE(std::isfinite(p[col][row])) << aspect;
            }
        }
    }
}

TEST_F(RenderCameraTest, CullingMaskSelectsLayers) {
    Camera* camera = MakeCamera("Camera", {0, 0, 0}, {0, 0, 0});
    EXPECT_TRUE(camera->SeesLayer(0));
    EXPECT_TRUE(camera->SeesLayer(31));
    camera->cullingMask = ~(1 << 8);
    EXPECT_FALSE(camera->SeesLayer(8));
    EXPECT_TRUE(camera->SeesLayer(7));
    camera->cullingMask = 1 << 8;
    EXPECT_TRUE(camera->SeesLayer(8));
    EXPECT_FALSE(camera->SeesLayer(0));
    // Layers run from 0 to 31, one bit each. Shifting an int by 32 or by -1 is undefined in C++,
    // so the range has to be ruled out before the mask is tested.
    EXPECT_FALSE(camera->SeesLayer(32));
    EXPECT_FALSE(camera->SeesLayer(-1));
}

TEST_F(RenderCameraTest, MainIsTheTaggedCameraElseTheLowestDepth) {
    Camera* low = MakeCamera("Low", {0, 0, 0}, {0, 0, 0});
    Camera* high = MakeCamera("High", {0, 0, 0}, {0, 0, 0});
    low->depth = -1;
    high->depth = 3;
    EXPECT_EQ(Camera::main(), low);
    high->gameObject().SetTag("MainCamera");
    // The tag wins over depth: high has depth 3 against -1 and is still chosen.
    EXPECT_EQ(Camera::main(), high);
    high->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), low);
    low->SetEnabled(false);
    // high is inactive and low is disabled, so neither counts, and callers must be ready for null.
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace lockhaul
