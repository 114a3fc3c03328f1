/*
 * Checks how a canvas turns screen size into layout scale. A parameterised test sets the screen, a
 * reference resolution and a match value, then reads scaleFactor(). The plain tests show that
 * scale reaching a rect's pixels, and the screen refusing degenerate sizes. Screen size is shared
 * static state, so it is set before the scale is read.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui_test_fixture.hpp"

namespace lockhaul {
namespace {

struct ScaleCase {
    std::string name;
    int screenWidth, screenHeight;
    Vec2 reference;
    float match;
    float scale;
};

// gtest finds this overload through the struct's namespace and prints the case name instead of raw
// bytes when a case fails.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class UiCanvasScaleTest : public testing::UiTest,
                          public ::testing::WithParamInterface<ScaleCase> {};

// The expected blend is geometric. For 2960x1440 against 1920x1080 the ratios are 1.5417 and
// 1.3333, and at match 0.5 the result is sqrt(1.5417 * 1.3333) = 1.4337, where a plain average
// would give 1.4375. A match of 3 acts as 1, and a reference side of zero or less gives scale 1.
TEST_P(UiCanvasScaleTest, ScaleBlendsWidthAndHeightRatios) {
    const ScaleCase& c = GetParam();
    Screen::SetSize(c.screenWidth, c.screenHeight);
    auto* canvas = MakeCanvas()->GetComponent<Canvas>();
    canvas->referenceResolution = c.reference;
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Ui, UiCanvasScaleTest,
    ::testing::Values(ScaleCase{"ReferenceSize", 1920, 1080, {1920, 1080}, 0.5f, 1},
                      ScaleCase{"SmallerSameShape", 1280, 720, {1920, 1080}, 0.5f, 2.0f / 3},
                      ScaleCase{"LargerSameShape", 3840, 2160, {1920, 1080}, 0.5f, 2},
                      ScaleCase{"WidePhoneBlended", 2960, 1440, {1920, 1080}, 0.5f, 1.4337209f},
                      ScaleCase{"WidePhoneByWidth", 2960, 1440, {1920, 1080}, 0, 2960.0f / 1920},
                      ScaleCase{"WidePhoneByHeight", 2960, 1440, {1920, 1080}, 1, 1440.0f / 1080},
                      ScaleCase{
                          "MatchAboveOneIsHeight", 2960, 1440, {1920, 1080}, 3, 1440.0f / 1080},
                      ScaleCase{"PortraitBlended", 1080, 1920, {1920, 1080}, 0.5f, 1},
                      ScaleCase{"OtherReference", 1600, 900, {800, 600}, 0.5f, 1.7320508f},
                      ScaleCase{"ZeroReferenceIsOne", 2960, 1440, {0, 1080}, 0.5f, 1},
                      ScaleCase{"NegativeReferenceIsOne", 2960, 1440, {1920, -5}, 0.5f, 1}),
    [](const auto& testCase) { return testCase.param.name; });

class UiCanvasTest : public testing::UiTest {};

TEST_F(UiCanvasTest, LayoutUnitsScaleWithTheCanvas) {
    Screen::SetSize(2960, 1440);
    GameObject* canvas = MakeCanvas();
    GameObject* corner = MakeRect("Corner", canvas, {0, 0}, {100, 50});
    auto* rect = corner->GetComponent<RectTransform>();
    // Anchor and pivot both sit in the lower right corner, so the offset {-20, 10} leaves a gap of
    // 20 units at the right edge and 10 at the bottom, each multiplied by the scale.
    rect->anchorMin = rect->anchorMax = rect->pivot = {1, 0};
    rect->anchoredPosition = {-20, 10};
    const float scale = canvas->GetComponent<Canvas>()->scaleFactor();
    const UiRect r = rect->screenRect();
    EXPECT_NEAR(r.width, 100 * scale, 1e-3);
    EXPECT_NEAR(r.height, 50 * scale, 1e-3);
    EXPECT_NEAR(r.xMax(), 2960 - 20 * scale, 1e-3);
    EXPECT_NEAR(r.yMax(), 1440 - 10 * scale, 1e-3);
}

TEST_F(UiCanvasTest, ScreenRefusesSizesUnderOnePixel) {
    EXPECT_TRUE(Screen::SetSize(800, 600));
    EXPECT_FALSE(Screen::SetSize(0, 600));
    EXPECT_FALSE(Screen::SetSize(800, -1));
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
    // The two refused calls each record one log line, and the accepted 800x600 stays in force.
    EXPECT_EQ(Log::TakeRecorded().size(), 2u);
}

}  // namespace
}  // namespace lockhaul
