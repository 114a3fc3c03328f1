/*
 * Checks the layout arithmetic that turns anchors, pivot, offset and size into screen pixels. A
 * table of cases runs at two screen sizes, and further tests cover nesting, objects without a
 * layout component, and the canvas itself. Rects are asked for again after the screen size
 * changes, with no step or refresh in between, so each answer must reflect the current size. The
 * last test needs no engine and fixes which edges a rect owns when hit-tested.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ui_test_fixture.hpp"

namespace lockhaul {
namespace {

// One row of the layout table: the five inputs and the pixel rect they must give at each size. The
// name becomes part of the gtest test name, so it has to be unique and made of letters and digits.
struct LayoutCase {
    std::string name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    UiRect atFullHd;  // 1920x1080: one pixel per layout unit
    UiRect atHalf;    // 960x540: half a pixel per layout unit
};

// Makes gtest print the case name on failure. It has to live in the same namespace as the struct
// to be found.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class UiRectLayoutTest : public testing::UiTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // Builds a fresh canvas with one widget as its direct child, so the parent rect is the whole
    // screen. The object is made by hand instead of with MakeRect because the cases also vary the
    // anchors and pivot.
    RectTransform* Place(const LayoutCase& c) {
        GameObject* canvas = MakeCanvas();
        GameObject* object = engine.CreateObject("Widget", &canvas->transform());
        auto* rect = object->AddComponent<RectTransform>();
        rect->anchorMin = c.anchorMin;
        rect->anchorMax = c.anchorMax;
        rect->pivot = c.pivot;
        rect->anchoredPosition = c.anchoredPosition;
        rect->sizeDelta = c.sizeDelta;
        return rect;
    }
};

// Kept apart from the parameterised fixture, since TEST_F tests have no parameter to read.
class UiLayoutTest : public testing::UiTest {};

// Allows a thousandth of a pixel for float rounding in the scale and anchor steps. The checks are
// non-fatal, so a wrong rect reports each side that is off.
void ExpectRect(const UiRect& expected, const UiRect& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-3);
    EXPECT_NEAR(expected.y, actual.y, 1e-3);
    EXPECT_NEAR(expected.width, actual.width, 1e-3);
    EXPECT_NEAR(expected.height, actual.height, 1e-3);
}

// The size is the anchor span plus sizeDelta: StretchedWithMargins gives 1920 - 40 = 1880 wide and
// 1080 - 20 = 1060 high, centred at (20, 10). The offset moves the pivot from its anchor point:
// UpperRightCorner has its right edge at 1920 - 10, so x is 1910 - 300 = 1610. For LowerLeftCorner
// the flipped y is 1080 - 20 - 50 = 1010. A negative total becomes 0, which leaves the empty rect
// at its pivot, x 960.
TEST_P(UiRectLayoutTest, ScreenRectFollowsAnchorsPivotAndSizeAtTwoScreenSizes) {
    const LayoutCase& c = GetParam();
    RectTransform* rect = Place(c);
    ExpectRect(c.atFullHd, rect->screenRect());
    // The same rect object is reused. At half the size, both the parent's pixels and the pixels
    // per unit halve, so each expected number does too.
    Screen::SetSize(960, 540);
    ExpectRect(c.atHalf, rect->screenRect());
}

// Layout y counts upwards from the parent's bottom; the screen rect's y downwards from the top.
INSTANTIATE_TEST_SUITE_P(Ui, UiRectLayoutTest,
                         ::testing::Values(LayoutCase{"CentredPoint",
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {200, 100},
                                                      {860, 490, 200, 100},
                                                      {430, 245, 100, 50}},
                                           LayoutCase{"CentredAndMovedUpRight",
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {100, 50},
                                                      {200, 100},
                                                      {960, 440, 200, 100},
                                                      {480, 220, 100, 50}},
                                           LayoutCase{"LowerLeftCorner",
                                                      {0, 0},
                                                      {0, 0},
                                                      {0, 0},
                                                      {10, 20},
                                                      {100, 50},
                                                      {10, 1010, 100, 50},
                                                      {5, 505, 50, 25}},
                                           LayoutCase{"UpperRightCorner",
                                                      {1, 1},
                                                      {1, 1},
                                                      {1, 1},
                                                      {-10, -10},
                                                      {300, 80},
                                                      {1610, 10, 300, 80},
                                                      {805, 5, 150, 40}},
                                           LayoutCase{"StretchedWithMargins",
                                                      {0, 0},
                                                      {1, 1},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {-40, -20},
                                                      {20, 10, 1880, 1060},
                                                      {10, 5, 940, 530}},
                                           LayoutCase{"TopStrip",
                                                      {0, 1},
                                                      {1, 1},
                                                      {0.5f, 1},
                                                      {0, 0},
                                                      {0, 100},
                                                      {0, 0, 1920, 100},
                                                      {0, 0, 960, 50}},
                                           LayoutCase{"RightHalfPivotLeft",
                                                      {0.5f, 0},
                                                      {1, 1},
                                                      {0, 0.5f},
                                                      {20, 0},
                                                      {0, 0},
                                                      {980, 0, 960, 1080},
                                                      {490, 0, 480, 540}},
                                           LayoutCase{"NegativeSizeIsEmptyAtThePivot",
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {-50, 40},
                                                      {960, 520, 0, 40},
                                                      {480, 260, 0, 20}}),
                         [](const auto& testCase) { return testCase.param.name; });

TEST_F(UiLayoutTest, ChildRectIsLaidOutInsideItsParentsRect) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {200, 100});
    GameObject* bar = engine.CreateObject("Bar", &panel->transform());
    auto* rect = bar->AddComponent<RectTransform>();
    // Anchored along the panel's bottom edge, so the width follows the panel and sizeDelta adds
    // only the height of 20. The panel's bottom is at 490 + 100 = 590, which puts the bar's top at
    // 570.
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 0};
    rect->pivot = {0.5f, 0};
    rect->sizeDelta = {0, 20};
    EXPECT_EQ(rect->screenRect(), (UiRect{860, 570, 200, 20}));

    Screen::SetSize(960, 540);
    // The panel is now {430, 245, 100, 50}, its bottom is at 295, and the 10 pixel bar starts at
    // 285.
    EXPECT_EQ(rect->screenRect(), (UiRect{430, 285, 100, 10}));
}

TEST_F(UiLayoutTest, ObjectWithoutRectTransformTakesItsParentsRect) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {200, 100});
    // Created without a RectTransform on purpose. It must pass the panel's rect on, so the child
    // is centred in the panel: 860 + 100 - 25 = 935 and 490 + 50 - 25 = 515.
    GameObject* group = engine.CreateObject("Group", &panel->transform());
    GameObject* child = MakeRect("Child", group, {0, 0}, {50, 50});
    EXPECT_EQ(RectTransform::RectOf(*group), (UiRect{860, 490, 200, 100}));
    EXPECT_EQ(child->GetComponent<RectTransform>()->screenRect(), (UiRect{935, 515, 50, 50}));
}

TEST_F(UiLayoutTest, CanvasCoversTheScreenWhateverItsOwnRectTransformSays) {
    GameObject* canvas = MakeCanvas();
    auto* rect = canvas->AddComponent<RectTransform>();
    // A size that would show up as 10x10 if the canvas used its own layout fields.
    rect->sizeDelta = {10, 10};
    EXPECT_EQ(rect->screenRect(), (UiRect{0, 0, 1920, 1080}));
    Screen::SetSize(800, 600);
    EXPECT_EQ(rect->screenRect(), (UiRect{0, 0, 800, 600}));
}

// The left and top edges are inside and the right and bottom edges are outside. Of two touching
// rects, x = 100 therefore hits just the right one, and a point on a shared border never counts
// twice. A rect of zero width contains nothing, not even its own left edge.
TEST(UiRectTest, EdgesBelongToOneRectOnly) {
    const UiRect left{0, 0, 100, 100};
    const UiRect right{100, 0, 100, 100};
    EXPECT_TRUE(left.Contains({0, 0}));
    EXPECT_TRUE(left.Contains({99.9f, 99.9f}));
    EXPECT_FALSE(left.Contains({100, 50}));
    EXPECT_TRUE(right.Contains({100, 50}));
    EXPECT_FALSE(left.Contains({50, 100}));
    EXPECT_FALSE((UiRect{10, 10, 0, 40}).Contains({10, 20}));
}

}  // namespace
}  // namespace lockhaul
