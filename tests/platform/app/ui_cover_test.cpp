/*
 * Checks two questions about what lies over the screen. The first is which element, if any, hides
 * all that is drawn before it; these tests hand-build a list of elements, spoil one property at a
 * time and compare the index that comes back. The second is whether a press at a point would be
 * caught by an object kept across scenes; those tests use a real canvas, which must be refreshed
 * after a change before it is asked again.
 */
#include "platform/app/ui_cover.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/ui_test_fixture.hpp"
#include "support/case_names.hpp"

namespace lockhaul {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// One element (between two small ones) made to cover the whole screen with an opaque plain image,
// then changed by `spoil`.
struct CoverCase {
    const char* what;
    bool hides;
    // Gets the finished cover and may change any of its parts. The button is there for the one
    // case that needs a selectable.
    std::function<void(UiElement&, Image&, Button&)> spoil;
};

void PrintTo(const CoverCase& c, std::ostream* out) {
    *out << c.what;
}

class UiCoverTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }
    Engine engine;
};

// Joins the fixture's engine and log handling with the case parameter, so plain and parameterised
// tests share one set-up.
class UiCoverCaseTest : public UiCoverTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(UiCoverCaseTest, OnlyAnOpaquePlainRectOverTheWholeScreenCovers) {
    GameObject* object = engine.CreateObject("Cover");
    Image* image = object->AddComponent<Image>();
    image->color = Color{0.05f, 0.09f, 0.12f, 1};
    Button* button = engine.CreateObject("Button")->AddComponent<Button>();
    UiElement cover;
    cover.object = object;
    cover.image = image;
    cover.rect = UiRect{0, 0, kWidth, kHeight};
    // Runs last, so that a case differs from a working cover only in what it changes itself.
    GetParam().spoil(cover, *image, *button);
    // Small elements below and above it change nothing.
    UiElement label;
    label.rect = UiRect{10, 10, 100, 40};
    // The cover stands between the two labels, so its index is 1.
    EXPECT_EQ(UiCover::TopCover({label, cover, label}, kWidth, kHeight),
              GetParam().hides ? std::optional<size_t>(1) : std::nullopt)
        << GetParam().what;
}

TEST_F(UiCoverTest, TheTopmostOfTwoCoversIsTheOneThatCounts) {
    Image* image = engine.CreateObject("Cover")->AddComponent<Image>();
    UiElement cover;
    cover.image = image;
    cover.rect = UiRect{0, 0, kWidth, kHeight};
    UiElement label;
    // Covers stand at 0 and 2, and the later element is the upper one, so 2 is the answer. An
    // empty list has no cover.
    EXPECT_EQ(UiCover::TopCover({cover, label, cover, label}, kWidth, kHeight), 2u);
    EXPECT_EQ(UiCover::TopCover({}, kWidth, kHeight), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiCoverCaseTest,
    ::testing::Values(
        CoverCase{"as made", true, [](UiElement&, Image&, Button&) {}},
        CoverCase{"larger than the screen", true,
                  [](UiElement& e, Image&, Button&) {
                      // Reaches from -50 to 1350 across and from -20 to 780 along the other axis,
                      // so it contains the whole 1280 by 720 screen although no edge matches.
                      e.rect = UiRect{-50, -20, 1400, 800};
                  }},
        CoverCase{"one pixel short on the right", false,
                  [](UiElement& e, Image&, Button&) { e.rect.width = kWidth - 1; }},
        CoverCase{"one pixel short at the top", false,
                  [](UiElement& e, Image&, Button&) { e.rect.y = 1; }},
        CoverCase{"see-through", false, [](UiElement&, Image& i, Button&) { i.color.a = 0.98f; }},
        CoverCase{"colour not a number", false,
                  [](UiElement&, Image& i, Button&) { i.color.a = std::nanf(""); }},
        CoverCase{"a picture", false,
                  [](UiElement&, Image& i, Button&) {
                      // Even a solid, opaque sprite does not count as plain: having a sprite is
                      // enough to be turned down.
                      i.sprite = Sprite::Solid(Color{0, 0, 0, 1});
                  }},
        CoverCase{"filled part way", false,
                  [](UiElement&, Image& i, Button&) { i.fillMethod = FillMethod::Horizontal; }},
        CoverCase{"a widget's tinted face", false,
                  [](UiElement& e, Image&, Button& b) { e.selectable = &b; }},
        CoverCase{"a label, no image", false,
                  [](UiElement& e, Image&, Button&) { e.image = nullptr; }}),
    testing::CaseIndexName());

// A loader kept across scenes with its full-screen screen as a child, and a scene's button at the
// centre beneath it, as while the main menu arrives.
class UiCoverPressTest : public testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* loader = MakeCanvas("Loader", 100);
        screen = MakeRect("LoadingScreen", loader, {0, 0}, {1920, 1080});
        screen->AddComponent<Image>();
        // Marked once its scene is built, as the loader marks itself when it wakes: only the
        // root is marked.
        engine.DontDestroyOnLoad(loader);
        // Shares the centre with the loader's screen, so a single point tests both, and counts its
        // clicks in the fixture.
        MakeButton("Play", MakeCanvas("Menu"), {0, 0}, {300, 100}, &clicks);
        UiSystem::Current().Refresh();
    }
    // The object hit is the child screen, while the mark is on its root, so the check has to take
    // the root into account.
    bool Caught() const {
        return UiCover::PersistentObjectCatchesPressAt(UiSystem::Current(), centre);
    }
    GameObject* screen = nullptr;
    int clicks = 0;
    const Vec2 centre{960, 540};
};

TEST_F(UiCoverPressTest, TheLoadersScreenCatchesPressesUntilItIsHidden) {
    EXPECT_TRUE(Caught());
    screen->SetActive(false);
    // The UI system has to take in the hidden screen first, or the check would go by the earlier
    // layout.
    UiSystem::Current().Refresh();
    EXPECT_FALSE(Caught());
    Tap(centre);
    EXPECT_EQ(clicks, 1);  // what the check says is what a press does
}

TEST_F(UiCoverPressTest, ThePersistentScreenSeenThroughOrAsideCatchesNothing) {
    screen->GetComponent<Image>()->raycastTarget = false;
    UiSystem::Current().Refresh();
    EXPECT_FALSE(Caught());
    // Made catchable again, so that in the last check only the point, far outside the 1920 by 1080
    // screen, can be the reason for a miss.
    screen->GetComponent<Image>()->raycastTarget = true;
    UiSystem::Current().Refresh();
    EXPECT_FALSE(UiCover::PersistentObjectCatchesPressAt(UiSystem::Current(), {5000, 5000}));
}

}  // namespace
}  // namespace lockhaul
