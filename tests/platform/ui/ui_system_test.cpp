/*
 * Plays pointer input against small canvases and checks which widget gets the click and what
 * UiSystem puts in its element list for drawing. Most tests tap a pixel through the fixture, which
 * spends one frame on the press and one on the release, and then read click counters that the
 * button listeners increment. The order of creation matters throughout, because at equal sort
 * order what is made later is drawn later and is hit first. A parameterized suite at the end
 * changes the hierarchy in one way per case and compares the element list, written out as text,
 * before and after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_test_fixture.hpp"

namespace lockhaul {
namespace {

// Two 200x100 buttons on a 1920x1080 canvas: A centred at (960, 540), B 100 units to the right,
// made after A so drawn on top. They overlap between x 960 and 1060.
class UiHitTest : public testing::UiTest {
protected:
    // The base runs first because it resets the input and sets the 1920x1080 screen that the pixel
    // positions below assume. A must be made before B, or the overlap would belong to A. The
    // listeners keep pointers to the two counters.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        a = MakeButton("A", canvas, {0, 0}, {200, 100}, &clicksA);
        b = MakeButton("B", canvas, {100, 0}, {200, 100}, &clicksB);
    }
    // A covers x 860 to 1060 and B covers x 960 to 1160, both at y 490 to 590. So x 880 hits A
    // alone, 1000 hits both and 1100 hits B alone, while (100, 100) is outside both.
    const Vec2 onlyA{880, 540};
    const Vec2 overlap{1000, 540};
    const Vec2 onlyB{1100, 540};
    const Vec2 nowhere{100, 100};
    GameObject* canvas = nullptr;
    Button* a = nullptr;
    Button* b = nullptr;
    int clicksA = 0;
    int clicksB = 0;
};

TEST_F(UiHitTest, TopmostButtonUnderThePointerGetsTheTap) {
    Tap(overlap);
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(clicksB, 1);
    Tap(onlyA);
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 1);
    Tap(nowhere);
    // The sum is still 2 from the two taps before, so the tap on empty canvas clicked nothing.
    EXPECT_EQ(clicksA + clicksB, 2);
}

TEST_F(UiHitTest, LaterSiblingIsAboveAnEarlierSiblingsChildren) {
    int clicksChild = 0;
    // A child of A, drawn after A but before B, reaching into the overlap.
    MakeButton("AChild", &a->gameObject(), {30, 0}, {120, 50}, &clicksChild);  // x 930..1050
    // x 1000 lies inside A, its child and B at once. B wins because A's whole subtree is drawn
    // before B, however deep it goes.
    Tap(overlap);
    EXPECT_EQ(clicksChild, 0);
    EXPECT_EQ(clicksB, 1);
    Tap({945, 540});  // on the child, left of B
    EXPECT_EQ(clicksChild, 1);
    // The child has a Button of its own, so the click stops there and does not also reach its
    // parent A.
    EXPECT_EQ(clicksA, 0);
}

TEST_F(UiHitTest, HigherSortOrderCanvasIsOnTopWhateverItsPlaceInTheHierarchy) {
    // At equal order the Lower canvas would win, being made later. Order 5 against its 0 is what
    // keeps A and B in front.
    canvas->GetComponent<Canvas>()->sortOrder = 5;
    GameObject* lower = MakeCanvas("Lower", 0);
    int clicksLower = 0;
    MakeButton("Cover", lower, {0, 0}, {1920, 1080}, &clicksLower);
    Tap(overlap);
    EXPECT_EQ(clicksB, 1);
    EXPECT_EQ(clicksLower, 0);
    // Cover fills the screen, so this shows it can be clicked and lost the earlier tap only
    // because of its canvas's order.
    Tap(nowhere);
    EXPECT_EQ(clicksLower, 1);

    // The list runs from back to front: Cover at order 0, then A and B at order 5. The canvas
    // objects have no entry of their own, hence three elements, and B's drawOrder of 2 matches its
    // index.
    UiSystem::Current().Refresh();
    const auto& elements = UiSystem::Current().elements();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].object->name(), "Cover");
    EXPECT_EQ(elements[1].object->name(), "A");
    EXPECT_EQ(elements[2].object->name(), "B");
    EXPECT_EQ(elements[2].drawOrder, 2);
}

// At one sort order the hierarchy decides: the engine's roots in order (the persistent ones
// first, then the scene's, each in creation order).
TEST_F(UiHitTest, AtOneSortOrderLaterRootsAreOnTopAndPersistentOnesBelowTheScene) {
    GameObject* later = MakeCanvas("Later", 0);
    int clicksLater = 0;
    MakeButton("LaterCover", later, {0, 0}, {1920, 1080}, &clicksLater);
    Tap(onlyA);
    EXPECT_EQ(clicksLater, 1) << "a root made later is above";
    EXPECT_EQ(clicksA, 0);

    // Making the root persistent moves it ahead of the scene's roots in the engine's order, so the
    // same cover that blocked A is now drawn beneath it.
    engine.DontDestroyOnLoad(later);
    Tap(onlyA);
    EXPECT_EQ(clicksA, 1) << "a persistent root is below the scene's";
    EXPECT_EQ(clicksLater, 1);
}

TEST_F(UiHitTest, HiddenWidgetIsNeverPressed) {
    b->gameObject().SetActive(false);
    Tap(overlap);
    EXPECT_EQ(clicksB, 0);
    EXPECT_EQ(clicksA, 1);

    a->gameObject().SetActive(false);
    Tap(onlyA);
    EXPECT_EQ(clicksA, 1);
    // Pressing directly, without a pointer, goes through the same visibility check and reports the
    // reason instead of clicking.
    EXPECT_EQ(UiSystem::Current().Press(a->gameObject()), UiSystem::Result::NotActive);

    // A is active by itself again, so the next tap can miss it only because of the hidden canvas.
    a->gameObject().SetActive(true);
    canvas->SetActive(false);  // a hidden parent hides the whole tree
    Tap(onlyA);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(UiHitTest, NonInteractableButtonSwallowsThePressWithoutClicking) {
    // Only the Button refuses; its Image still catches the press, so in the overlap the tap ends
    // at B and does not fall through to A.
    b->interactable = false;
    Tap(overlap);
    Tap(onlyB);
    // A direct call to the button obeys the flag as well, not just presses that come from a
    // pointer.
    b->Press();
    EXPECT_EQ(clicksB, 0);
    EXPECT_EQ(clicksA, 0);
    // Without a picture catching presses, a disabled button lets them through.
    b->gameObject().GetComponent<Image>()->raycastTarget = false;
    Tap(overlap);
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
}

TEST_F(UiHitTest, DisabledButtonComponentIsNotInteractable) {
    // This switches off the component, not the object. The object stays active and its Image still
    // shows, so the result below is NotInteractable rather than NotActive.
    b->SetEnabled(false);
    Tap(onlyB);
    EXPECT_EQ(clicksB, 0);
    EXPECT_EQ(UiSystem::Current().Press(b->gameObject()), UiSystem::Result::NotInteractable);
    EXPECT_EQ(clicksB, 0);
}

TEST_F(UiHitTest, BlockingImageInFrontSwallowsPresses) {
    // Made last under the same canvas, the backdrop is drawn over both buttons. It has no widget,
    // so a press it catches goes to nobody.
    GameObject* backdrop = MakeRect("DialogBackdrop", canvas, {0, 0}, {1920, 1080});
    auto* image = backdrop->AddComponent<Image>();
    image->color = {0, 0, 0, 0.5f};
    Tap(overlap);
    Tap(onlyA);
    EXPECT_EQ(clicksA + clicksB, 0);
    // No button is at this point, so the backdrop's image alone makes it count as UI.
    EXPECT_TRUE(UiSystem::Current().IsOverUi(nowhere));

    image->raycastTarget = false;
    Tap(onlyA);
    EXPECT_EQ(clicksA, 1);
    EXPECT_FALSE(UiSystem::Current().IsOverUi(nowhere));
}

TEST_F(UiHitTest, LabelsBlockOnlyWhenTheyAreRaycastTargets) {
    // The title is 200 high around the centre, y 440 to 640, so it covers the tapped point at y
    // 540 and is drawn in front of A.
    GameObject* title = MakeRect("Title", canvas, {0, 0}, {1920, 200});
    Text* label = title->AddComponent<Text>();
    label->SetText("Menu");
    // The flag has not been touched yet, so this click also pins the default: a new Text lets
    // presses through.
    Tap(onlyA);
    EXPECT_EQ(clicksA, 1);
    label->raycastTarget = true;
    Tap(onlyA);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(UiHitTest, PressOnAButtonsLabelReachesTheButton) {
    // The caption covers A exactly and is drawn over it, so it is what the pointer hits. Having no
    // widget itself, it passes the press up to the button on its parent.
    GameObject* caption = MakeRect("Caption", &a->gameObject(), {0, 0}, {200, 100});
    caption->AddComponent<Text>()->raycastTarget = true;
    Tap(onlyA);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(UiHitTest, TapNeedsPressAndReleaseOverTheSameWidget) {
    // The fields a and b are the clicks expected on each button after pressing at down and
    // releasing at up.
    struct Case {
        const char* name;
        Vec2 down, up;
        int a, b;
    };
    const std::vector<Case> cases = {
        {"down and up on A", onlyA, onlyA, 1, 0},
        {"down on A, up on B", onlyA, onlyB, 0, 0},
        {"down on B, up on A", onlyB, onlyA, 0, 0},
        {"down on A, up off every widget", onlyA, nowhere, 0, 0},
        {"down off every widget, up on A", nowhere, onlyA, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so counts left by the previous case would spoil this one.
        clicksA = clicksB = 0;
        Tap(c.down, c.up);
        EXPECT_EQ(clicksA, c.a);
        EXPECT_EQ(clicksB, c.b);
    }
}

TEST_F(UiHitTest, ClickComesOnReleaseAndPressedStateFollowsTheFinger) {
    Input::PointerDown(0, onlyA);
    Step();
    EXPECT_EQ(clicksA, 0);
    EXPECT_TRUE(a->pressed());
    EXPECT_EQ(a->tintColor(), a->pressedColor);
    EXPECT_FALSE(b->pressed());

    Input::PointerMove(0, onlyB);  // slides off: B is hovered but was not pressed
    Step();
    EXPECT_FALSE(a->pressed());
    EXPECT_TRUE(b->hovered());
    EXPECT_FALSE(b->pressed());

    // Sliding back restores the pressed look without a new press: the finger still belongs to A,
    // and the release that follows counts as a click.
    Input::PointerMove(0, onlyA);
    Step();
    EXPECT_TRUE(a->pressed());
    Input::PointerUp(0, onlyA);
    Step();
    EXPECT_EQ(clicksA, 1);
    EXPECT_FALSE(a->pressed());
    EXPECT_EQ(a->tintColor(), a->normalColor);
}

TEST_F(UiHitTest, PressAndReleaseWithinOneFrameIsATap) {
    // Both events arrive before the frame runs, as with a very quick tap. The release must not
    // cancel the press before it is seen.
    Input::PointerDown(0, onlyB);
    Input::PointerUp(0, onlyB);
    Step();
    EXPECT_EQ(clicksB, 1);
}

TEST_F(UiHitTest, WidgetHiddenWhileHeldIsNotClickedOnRelease) {
    Input::PointerDown(0, onlyA);
    Step();
    // A is hidden after the press has landed and is shown again only after the frame of the
    // release. The click must be dropped, not kept until A returns.
    a->gameObject().SetActive(false);
    Input::PointerUp(0, onlyA);
    Step();
    a->gameObject().SetActive(true);
    EXPECT_EQ(clicksA, 0);
}

TEST_F(UiHitTest, TwoFingersTapTwoButtons) {
    Input::PointerDown(0, onlyA);
    Input::PointerDown(1, onlyB);
    Step();
    // Each pointer id holds its own press, so lifting finger 1 clicks B and leaves A held by
    // finger 0.
    Input::PointerUp(1, onlyB);
    Step();
    EXPECT_EQ(clicksB, 1);
    EXPECT_EQ(clicksA, 0);
    EXPECT_TRUE(a->pressed());
    Input::PointerUp(0, onlyA);
    Step();
    EXPECT_EQ(clicksA, 1);
}

TEST_F(UiHitTest, ClickHandlerThatDestroysItsButtonIsSafe) {
    // This listener was added after the counting one, and it destroys the button while the
    // button's own event is still running. After the tap the pointer a is dangling, so the test
    // looks the object up by path instead.
    a->onClick.AddListener([this](const OpArg&) { engine.DestroyImmediate(&a->gameObject()); });
    Tap(onlyA);
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(engine.FindByPath("Canvas/A"), nullptr);
    Tap(overlap);
    EXPECT_EQ(clicksB, 1);
}

TEST_F(UiHitTest, TapPressesButtonAndToggleOnTheSameObject) {
    auto* toggle = b->gameObject().AddComponent<Toggle>();
    Tap(onlyB);
    EXPECT_EQ(clicksB, 1);
    EXPECT_TRUE(toggle->isOn());
    // One press is offered to both widgets on the object. With the Button refusing, the Toggle
    // still flips back to off while clicksB stays at 1.
    b->interactable = false;  // each widget checks its own flag
    Tap(onlyB);
    EXPECT_EQ(clicksB, 1);
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(UiHitTest, DrawListCarriesWhatTheRendererNeeds) {
    GameObject* caption = MakeRect("Caption", &b->gameObject(), {0, 0}, {180, 80});
    Text* label = caption->AddComponent<Text>();
    label->SetText("Play");
    label->fontSize = 40;
    // Half the size in both directions gives a scale of 0.5, so the rects below are in screen
    // pixels, not layout units.
    Screen::SetSize(960, 540);
    b->interactable = false;
    UiSystem::Current().Refresh();
    const auto& elements = UiSystem::Current().elements();
    ASSERT_EQ(elements.size(), 3u);
    const UiElement& button = elements[1];
    EXPECT_EQ(button.object, &b->gameObject());
    // B starts at x 960, y 490 and is 200x100 in layout units; halved, that is 480, 245 and
    // 100x50.
    EXPECT_EQ(button.rect, (UiRect{480, 245, 100, 50}));
    EXPECT_FLOAT_EQ(button.scale, 0.5f);
    EXPECT_EQ(button.image, b->gameObject().GetComponent<Image>());
    // A button that is not interactable stays in the list, so that its disabled tint can be drawn.
    EXPECT_EQ(button.selectable, b);
    EXPECT_EQ(button.selectable->tintColor(), b->disabledColor);
    EXPECT_EQ(button.text, nullptr);
    const UiElement& text = elements[2];
    EXPECT_EQ(text.text, label);
    EXPECT_EQ(text.image, nullptr);
    // The 180x80 caption is centred on B at (1060, 540), so it starts at (970, 500); halved, that
    // gives 485, 250 and 90x40.
    EXPECT_EQ(text.rect, (UiRect{485, 250, 90, 40}));
    EXPECT_EQ(text.canvas, canvas->GetComponent<Canvas>());
}

TEST_F(UiHitTest, DisabledImageIsNeitherDrawnNorHit) {
    b->gameObject().GetComponent<Image>()->SetEnabled(false);
    b->interactable = false;
    UiSystem::Current().Refresh();
    // B keeps its place at index 1 because its Button is still there; only the image pointer is
    // gone.
    EXPECT_EQ(UiSystem::Current().elements()[1].image, nullptr);
    Tap(overlap);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(UiHitTest, NestedCanvasIsDrawnAfterItsParentCanvasContent) {
    GameObject* menu = MakeCanvas("Menu", 1);
    // Popup's canvas does not sort by itself at first, so it draws after all of Menu's own
    // content. Ok therefore covers Later, although Later is the later sibling. Menu's order 1
    // keeps both above A, which also lies under the tapped point.
    GameObject* popup = engine.CreateObject("Popup", &menu->transform());
    popup->AddComponent<Canvas>();
    int clicksOk = 0;
    int clicksLater = 0;
    MakeButton("Ok", popup, {0, 0}, {100, 100}, &clicksOk);
    MakeButton("Later", menu, {0, 0}, {100, 100}, &clicksLater);  // a later sibling of Popup
    Tap({960, 540});
    EXPECT_EQ(clicksOk, 1);
    EXPECT_EQ(clicksLater, 0);
    // With sorting of its own, the nested canvas's order 0 puts it below the menu's 1.
    popup->GetComponent<Canvas>()->overrideSorting = true;
    Tap({960, 540});
    EXPECT_EQ(clicksOk, 1);
    EXPECT_EQ(clicksLater, 1);
    popup->GetComponent<Canvas>()->SetEnabled(false);  // a disabled canvas hides its content
    UiSystem::Current().Refresh();
    for (const UiElement& element : UiSystem::Current().elements()) {
        EXPECT_NE(element.object->name(), "Ok");
    }
}

// The draw list in words: each element's object name, with "+image" and "+widget" for what it
// carries.
std::string DrawList() {
    // Refreshing here means the text reflects a change made just before the call, with no frame in
    // between.
    UiSystem::Current().Refresh();
    std::string out;
    for (const UiElement& element : UiSystem::Current().elements()) {
        out += (out.empty() ? "" : " ") + element.object->name();
        out += element.image ? "+image" : "";
        out += element.text ? "+text" : "";
        out += element.selectable ? "+widget" : "";
    }
    return out;
}

// What the canvases show is kept between frames: each change to it must reach the next draw list.
struct DrawListChange {
    const char* name;
    // A plain function pointer, so the lambdas given for it cannot capture; what they work on
    // comes through the parameters.
    void (*change)(Engine& engine, GameObject& canvas, Button& a, Button& b);
    const char* drawn;
};

class UiDrawListChangeTest : public UiHitTest,
                             public ::testing::WithParamInterface<DrawListChange> {};

TEST_P(UiDrawListChangeTest, ShowsInTheNextDrawList) {
    // Loose has a text but no canvas above it, and Plain is under the canvas but has nothing to
    // show. Neither appears in the starting list, and some cases bring them in.
    GameObject* loose = engine.CreateObject("Loose");
    loose->AddComponent<RectTransform>();
    loose->AddComponent<Text>();
    MakeRect("Plain", canvas, {0, 0}, {10, 10});
    // A frame runs first so that there is already a kept list, which the change then has to make
    // stale.
    Step();
    ASSERT_EQ(DrawList(), "A+image+widget B+image+widget");
    GetParam().change(engine, *canvas, *a, *b);
    EXPECT_EQ(DrawList(), GetParam().drawn);
    Step();  // and the frame's own rebuilds agree
    EXPECT_EQ(DrawList(), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, UiDrawListChangeTest,
    ::testing::Values(
        DrawListChange{
            "ObjectMovedOutOfTheCanvas",
            [](Engine&, GameObject&, Button& a, Button&) { a.transform().SetParent(nullptr); },
            "B+image+widget"},
        DrawListChange{"ObjectMovedBackGoesLast",
                       [](Engine&, GameObject& canvas, Button& a, Button&) {
                           a.transform().SetParent(nullptr);
                           // Setting the parent again appends A as the last child, so it comes
                           // back above B instead of in its old place.
                           a.transform().SetParent(&canvas.transform());
                       },
                       "B+image+widget A+image+widget"},
        DrawListChange{"ObjectFromOutsidePutUnderTheCanvas",
                       [](Engine& engine, GameObject&, Button&, Button& b) {
                           engine.FindObject("Loose")->transform().SetParent(&b.transform());
                       },
                       "A+image+widget B+image+widget Loose+text"},
        DrawListChange{
            "ObjectDeactivated",
            [](Engine&, GameObject&, Button& a, Button&) { a.gameObject().SetActive(false); },
            "B+image+widget"},
        DrawListChange{"ParentDeactivatedAndChildActivated",
                       [](Engine&, GameObject& canvas, Button& a, Button&) {
                           canvas.SetActive(false);
                           // A changes while its parent is hidden and is still off when the canvas
                           // returns, so the last call alone must bring it back in its original
                           // place.
                           a.gameObject().SetActive(false);
                           canvas.SetActive(true);
                           a.gameObject().SetActive(true);
                       },
                       "A+image+widget B+image+widget"},
        DrawListChange{"ImageAddedToAPlainRect",
                       [](Engine& engine, GameObject&, Button&, Button&) {
                           engine.FindObject("Plain")->AddComponent<Image>();
                       },
                       "A+image+widget B+image+widget Plain+image"},
        DrawListChange{"ImageRemoved",
                       [](Engine& engine, GameObject&, Button&, Button& b) {
                           engine.DestroyImmediate(b.gameObject().GetComponent<Image>());
                       },
                       "A+image+widget B+widget"},
        DrawListChange{"ButtonComponentDisabled",
                       [](Engine&, GameObject&, Button&, Button& b) { b.SetEnabled(false); },
                       "A+image+widget B+image"},
        DrawListChange{"ObjectDestroyed",
                       [](Engine& engine, GameObject&, Button& a, Button&) {
                           engine.DestroyImmediate(&a.gameObject());
                       },
                       "B+image+widget"},
        DrawListChange{"CanvasDisabled",
                       [](Engine&, GameObject& canvas, Button&, Button&) {
                           canvas.GetComponent<Canvas>()->SetEnabled(false);
                       },
                       ""}),
    [](const ::testing::TestParamInfo<DrawListChange>& change) { return change.param.name; });

// Moving a widget re-lays it out without any other change to the hierarchy.
TEST_F(UiHitTest, LayoutFollowsTheRectBetweenFrames) {
    Step();
    // A plain field write with no call to announce it. A's centre moves from x 960 to 460, so it
    // now covers 360 to 560: the overlap point belongs to B alone, and x 380 hits A.
    a->gameObject().GetComponent<RectTransform>()->anchoredPosition = {-500, 0};
    Tap(overlap);
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(clicksB, 1);
    Tap({380, 540});
    EXPECT_EQ(clicksA, 1);
}

}  // namespace
}  // namespace lockhaul
