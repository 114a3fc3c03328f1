/*
 * Drives sliding panels frame by frame and checks where each one starts, how it closes in on its
 * rest position and where it ends. MakePanel builds a panel hidden, fills in its fields and then
 * shows it, which puts the panel at its start; each Frame then moves it by a share set by smooth.
 * The screen is fixed at 1280 x 720 because the start positions are derived from that size, and
 * TearDown restores the shared screen and log settings.
 */
#include <gtest/gtest.h>

#include "menus/ui_sliding.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen.hpp"
#include "support/case_names.hpp"

namespace lockhaul {
namespace {

using Slide = UISliding::SlideType;

class UISlidingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // Empties the record, so lines left by an earlier test cannot add to the one line that the
        // test without a RectTransform counts.
        Log::TakeRecorded();
        Screen::SetSize(1280, 720);
    }
    void TearDown() override {
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        Log::SetEcho(true);
    }
    // A panel resting at `rest`, shown once its fields are set (as a scene file builds it).
    UISliding* MakePanel(Slide type, float smooth, Vec2 rest) {
        GameObject* panel = engine.CreateObject("Panel");
        // Hidden first: showing the panel takes its current position as the rest and computes the
        // start from it, so the rect and the fields must be in place before SetActive(true).
        panel->SetActive(false);
        // The fixture keeps just the latest panel's rect; a test with several panels copies the
        // pointer before the next call.
        rect = panel->AddComponent<RectTransform>();
        rect->anchoredPosition = rest;
        auto* sliding = panel->AddComponent<UISliding>();
        sliding->slideType = type;
        sliding->smooth = smooth;
        panel->SetActive(true);
        return sliding;
    }
    void Frame() { engine.Frame(1.0 / 60); }
    Engine engine;
    RectTransform* rect = nullptr;
};

struct OpenCase {
    int type;
    Vec2 rest;
    Vec2 start;
    friend void PrintTo(const OpenCase& c, std::ostream* os) {
        *os << "type " << c.type << " rest " << c.rest.x << "," << c.rest.y;
    }
};

class UISlidingOpenTest : public UISlidingTest, public ::testing::WithParamInterface<OpenCase> {};

// The start lies the screen size plus the rest offset away on the chosen side: rest 100 from below
// gives -(100 + 720) = -820, and rest 50 from the left gives -(50 + 1280) = -1330. The other axis
// keeps its rest value, and type 9 leaves the panel at rest.
TEST_P(UISlidingOpenTest, ShowingPutsThePanelOneScreenBeyondItsEdge) {
    const OpenCase& c = GetParam();
    UISliding* sliding = MakePanel(static_cast<Slide>(c.type), 0.5f, c.rest);
    EXPECT_EQ(rect->anchoredPosition, c.start);
    EXPECT_EQ(sliding->restPosition(), c.rest);
}

// Screen 1280 x 720 pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, UISlidingOpenTest,
    ::testing::Values(OpenCase{0, {0, 0}, {0, -720}}, OpenCase{0, {30, 100}, {30, -820}},
                      OpenCase{1, {0, 100}, {0, 820}}, OpenCase{2, {0, 0}, {-1280, 0}},
                      OpenCase{2, {50, 7}, {-1330, 7}}, OpenCase{3, {50, 7}, {1330, 7}},
                      OpenCase{9, {50, 7}, {50, 7}}),
    testing::CaseIndexName());

TEST_F(UISlidingTest, EachFrameCoversTheSameShareOfTheRemainingWay) {
    MakePanel(Slide::FromBottom, 0.5f, {0, 0});
    float expected = -720;
    for (int i = 0; i < 4; ++i) {
        Frame();
        // The way left halves each time: -360, -180, -90, -45.
        expected *= 0.5f;  // smooth-step of 0.5 is 0.5
        EXPECT_FLOAT_EQ(rect->anchoredPosition.y, expected) << "frame " << i;
        EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 0);
    }
}

TEST_F(UISlidingTest, SmoothOfZeroStaysOutAndOneOrMoreArrivesInTheFirstFrame) {
    UISliding* still = MakePanel(Slide::FromLeft, 0, {10, 20});
    RectTransform* stillRect = rect;
    MakePanel(Slide::FromRight, 1, {10, 20});
    RectTransform* oneRect = rect;
    // A smooth of 3 acts like 1, so the panel lands on its rest position and does not overshoot.
    MakePanel(Slide::FromTop, 3, {10, 20});
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    EXPECT_EQ(stillRect->anchoredPosition, Vec2(-1290, 20));
    EXPECT_EQ(oneRect->anchoredPosition, Vec2(10, 20));
    EXPECT_EQ(rect->anchoredPosition, Vec2(10, 20));
    EXPECT_EQ(still->currentPosition(), Vec2(-1290, 20));
}

TEST_F(UISlidingTest, MotionIgnoresTheTimeScale) {
    MakePanel(Slide::FromTop, 0.5f, {0, 0});
    // Half of 720 is still covered in one frame at a thousandth of normal speed.
    engine.SetTimeScale(0.001f);
    Frame();
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 360);
}

TEST_F(UISlidingTest, PartialShareFollowsTheSmoothStepCurve) {
    // t = 0.25: f = 3/16 - 2/64 = 0.15625
    MakePanel(Slide::FromRight, 0.25f, {0, 0});
    Frame();
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 1280 * (1 - 0.15625f));
    // A share outside 0 to 1 is clamped, so the result stays between the two ends.
    EXPECT_FLOAT_EQ(UISliding::SmoothStep(10, 20, -1), 10);
    EXPECT_FLOAT_EQ(UISliding::SmoothStep(10, 20, 2), 20);
}

TEST_F(UISlidingTest, HiddenAndShownAgainSlidesInAgain) {
    UISliding* sliding = MakePanel(Slide::FromBottom, 1, {0, 40});
    Frame();
    ASSERT_EQ(rect->anchoredPosition, Vec2(0, 40));
    sliding->gameObject().SetActive(false);
    sliding->gameObject().SetActive(true);
    EXPECT_EQ(rect->anchoredPosition, Vec2(0, -760));
    Frame();
    EXPECT_EQ(rect->anchoredPosition, Vec2(0, 40));
}

TEST_F(UISlidingTest, CloseWindowSendsVerticalPanelsOverTheTopAndKeepsThatTarget) {
    UISliding* sliding = MakePanel(Slide::FromBottom, 1, {0, 0});
    Frame();
    sliding->closeWindow();
    Frame();
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 900);  // 1.25 x 720
    EXPECT_TRUE(sliding->gameObject().activeSelf()) << "the panel is not hidden";
    sliding->OpenWindow();
    // The closing target has become the rest position, so the start is computed from it: -(900 +
    // 720) = -1620.
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, -1620);
    Frame();
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 900) << "the first rest position is not restored";
}

TEST_F(UISlidingTest, CloseWindowLeavesHorizontalPanelsInPlace) {
    UISliding* sliding = MakePanel(Slide::FromLeft, 1, {5, 6});
    Frame();
    sliding->closeWindow();
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
    EXPECT_EQ(rect->anchoredPosition, Vec2(5, 6));
}

TEST_F(UISlidingTest, PanelWithoutRectIsAnErrorAndNothingMoves) {
    GameObject* panel = engine.CreateObject("Bare");
    panel->AddComponent<UISliding>()->OpenWindow();
    Frame();
    const auto lines = Log::TakeRecorded();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "UISliding on Bare needs a RectTransform; it stays put");
}

}  // namespace
}  // namespace lockhaul
