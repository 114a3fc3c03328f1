// How the HUD's figures are rounded and picked, case by case.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "driving/minimap_viewport.hpp"
#include "driving/speed_readout.hpp"
#include "driving/steering_wheel_face.hpp"
#include "mission/route_distance_readout.hpp"
#include "platform/ui/ui_rect.hpp"
#include "support/case_names.hpp"

namespace lockhaul {
namespace {

// Passed to the readouts to pin down that a figure which is not a number shows as zero instead of
// garbage.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(RouteDistanceReadoutTest, TensOfMetresBelowAKilometreAndTenthsOfAKilometreFromThere) {
    const struct {
        float metres;
        const char* shown;
    } cases[] = {
        {0, "0 m"},         {4.9f, "0 m"},   {5, "10 m"},      {318, "320 m"},
        {994, "990 m"},     {995, "1.0 km"}, {1049, "1.0 km"}, {1050, "1.1 km"},
        {12345, "12.3 km"}, {-20, "0 m"},    {kNaN, "0 m"},
    };
    // Below a kilometre the nearest ten counts, with halves going up: 4.9 gives 0 and 5 gives 10.
    // The unit changes at 995 and not at 1000, since 995 would round to "1000 m". Above that, 1049
    // is 1.0 km and 1050 is 1.1 km. Negative distances show as 0 m.
    for (const auto& c : cases) {
        EXPECT_EQ(RouteDistanceReadout::Format(c.metres), c.shown) << c.metres << " m";
    }
}

TEST(RouteDistanceReadoutTest, TheShownStepChangesOnlyWhenTheTextDoes) {
    // The readout rewrites its text only on a new step, so equal texts must share a step.
    for (float metres = 0; metres < 3000; metres += 1.5f) {
        // Steps of 1.5 m are finer than the ten metres between two texts, so neighbours mostly
        // share a text, and the range to 3000 m also crosses the change from metres to kilometres.
        const float next = metres + 1.5f;
        const bool sameText =
            RouteDistanceReadout::Format(metres) == RouteDistanceReadout::Format(next);
        const bool sameStep =
            RouteDistanceReadout::ShownStep(metres) == RouteDistanceReadout::ShownStep(next);
        ASSERT_EQ(sameText, sameStep) << metres << " m and " << next << " m";
    }
}

TEST(SpeedReadoutTest, WholeKilometresPerHourEitherWay) {
    const struct {
        float metresPerSecond;
        int shown;
    } cases[] = {{0, 0}, {10, 36}, {-5, 18}, {22, 79}, {0.13f, 0}, {0.14f, 1}, {kNaN, 0}};
    // The speed is multiplied by 3.6 and rounded, without its sign: 22 m/s is 79.2 and shows 79,
    // and -5 m/s shows 18. Around the first step, 0.13 gives 0.468 and shows 0, while 0.14 gives
    // 0.504 and shows 1.
    for (const auto& c : cases) {
        EXPECT_EQ(SpeedReadout::KilometresPerHour(c.metresPerSecond), c.shown)
            << c.metresPerSecond << " m/s";
    }
}

TEST(SteeringWheelFaceTest, TheNearestPictureOfTheTurnClockwiseFromUpright) {
    const struct {
        float degrees;
        int count;
        int frame;
    } cases[] = {
        {0, 24, 0},    {7.4f, 24, 0}, {7.6f, 24, 1},  {15, 24, 1},  {90, 24, 6},
        {-15, 24, 23}, {180, 24, 12}, {-180, 24, 12}, {359, 24, 0}, {-540, 24, 12},
        {kNaN, 24, 0}, {45, 0, 0},    {45, 1, 0},     {100, 4, 1},
    };
    // With 24 pictures a step is 15 degrees, so the change from 0 to 1 lies at 7.5. Turns wrap
    // both ways: -15 is 345 and gives 23, -540 is half a turn and gives 12, and 359 rounds up to
    // 24, which is picture 0 again. A count of 0 or 1 gives picture 0.
    for (const auto& c : cases) {
        EXPECT_EQ(SteeringWheelFace::FrameFor(c.degrees, c.count), c.frame)
            << c.degrees << " degrees of " << c.count << " pictures";
    }
}

TEST(MinimapViewportTest, TheFramesRectBecomesTheCamerasViewportFromTheBottomLeft) {
    const struct {
        UiRect rect;
        int width;
        int height;
        Vec4 viewport;
    } cases[] = {
        {{0, 0, 1920, 1080}, 1920, 1080, {0, 0, 1, 1}},
        {{1510, 170, 380, 380},
         1920,
         1080,
         {1510 / 1920.0f, 530 / 1080.0f, 380 / 1920.0f, 380 / 1080.0f}},
        {{100, 900, 200, 180}, 1000, 1080, {0.1f, 0, 0.2f, 180 / 1080.0f}},
        {{0, 0, 10, 10}, 0, 0, {0, -9, 10, 10}},
    };
    // UI rects count y from the top and viewports from the bottom. In the second case the lower
    // edge is 1080 - 170 - 380 = 530 pixels up. A screen of 0 by 0 is treated as 1 by 1, which
    // avoids dividing by zero and gives 1 - 0 - 10 = -9 for y.
    for (const auto& c : cases) {
        const Vec4 got = MinimapViewport::ViewportOf(c.rect, c.width, c.height);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i], c.viewport[i], 1e-5f)
                << "component " << i << " on " << c.width << "x" << c.height;
        }
    }
}

}  // namespace
}  // namespace lockhaul
