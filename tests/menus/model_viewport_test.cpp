/*
 * Checks how a rectangle of the UI becomes the part of the screen a camera draws into. The first
 * test covers the bare conversion from pixels to screen fractions; the second runs it in a live
 * canvas at several screen sizes and then hides the window to see the camera switch off.
 */
#include "menus/model_viewport.hpp"

#include <gtest/gtest.h>

#include "menus/screen_test_fixture.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen.hpp"
#include "platform/ui/ui_rect.hpp"

namespace lockhaul {
namespace {

TEST(ModelViewportMathTest, TheViewportCoversTheRectWithItsOriginAtTheBottomLeft) {
    // A rect 200x100 whose top-left corner is at (100, 50) on an 800x400 screen.
    const Vec4 viewport = ModelViewport::ViewportOf(UiRect{100, 50, 200, 100}, 800, 400);
    // x is 100 / 800. y is the gap below the rect, (400 - 50 - 100) / 400, since UI pixels count
    // down from the top and the viewport up from the bottom.
    EXPECT_FLOAT_EQ(viewport.x, 0.125f);
    EXPECT_FLOAT_EQ(viewport.y, 0.625f);  // its bottom edge is 250 px down, 150 px up
    EXPECT_FLOAT_EQ(viewport.z, 0.25f);
    EXPECT_FLOAT_EQ(viewport.w, 0.25f);
}

class ModelViewportTest : public testing::ScreenTest {
protected:
    // The screen size is set through static calls and would otherwise carry over into later tests.
    void TearDown() override {
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        ScreenTest::TearDown();
    }
};

TEST_F(ModelViewportTest, TheCameraFollowsTheRectAcrossScreenShapesAndDrawsOnlyWhileItShows) {
    GameObject* canvas = engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* window = engine.CreateObject("Window", &canvas->transform());
    auto* layout = window->AddComponent<RectTransform>();
    layout->anchorMin = layout->anchorMax = {1, 0};  // pinned to the lower-right corner
    // With anchor and pivot both in the corner, the rect grows left and up from it, so its bottom
    // and right edges stay on the screen's.
    layout->pivot = {1, 0};
    layout->sizeDelta = {480, 270};
    auto* camera = engine.CreateObject("View")->AddComponent<Camera>();
    window->AddComponent<ModelViewport>()->camera = camera;
    for (const auto& [w, h] :
         {std::pair{1920, 1080}, std::pair{2400, 1080}, std::pair{1440, 1080}}) {
        ASSERT_TRUE(Screen::SetSize(w, h));
        RunFrames(1);
        const UiRect rect = layout->screenRect();
        EXPECT_FLOAT_EQ(camera->viewport.x, rect.x / w) << w << "x" << h;
        EXPECT_FLOAT_EQ(camera->viewport.y, 0) << "the rect sits on the bottom edge";
        // The sum of two rounded floats may miss 1 slightly, hence the tolerance.
        EXPECT_NEAR(camera->viewport.x + camera->viewport.z, 1, 1e-5) << "and on the right edge";
        EXPECT_FLOAT_EQ(camera->viewport.w, rect.height / h);
    }
    window->SetActive(false);
    // No frame is run in between, so the camera must follow SetActive at once.
    EXPECT_FALSE(camera->enabled()) << "a hidden window draws no model";
    window->SetActive(true);
    EXPECT_TRUE(camera->enabled());
}

}  // namespace
}  // namespace lockhaul
