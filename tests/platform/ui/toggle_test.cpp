/*
 * Exercises an on/off widget through its setters, through taps and through the UI system's direct
 * press. The fixture builds a toggle with a smaller check mark as its child and appends each
 * reported value to changes. Tests compare that list with the state and with the check mark's
 * visibility, which must agree whichever route made the change.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui_test_fixture.hpp"

namespace lockhaul {
namespace {

class UiToggleTest : public testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* canvas = MakeCanvas();
        GameObject* object = MakeRect("Music", canvas, {0, 0}, {100, 100});
        object->AddComponent<Image>();
        // A child centred on the toggle, so a tap in the middle lands on the check mark first.
        check = MakeRect("Check", object, {0, 0}, {60, 60});
        check->AddComponent<Image>();
        toggle = object->AddComponent<Toggle>();
        toggle->graphic = check;
        toggle->onValueChanged.AddListener(
            [this](const OpArg& value) { changes.push_back(std::get<bool>(value)); });
    }
    GameObject* check = nullptr;
    Toggle* toggle = nullptr;
    std::vector<bool> changes;
};

TEST_F(UiToggleTest, SetIsOnFiresOnlyOnChange) {
    toggle->SetIsOn(false);
    EXPECT_TRUE(changes.empty());
    // The second call with the same value must add nothing, so the three calls report two changes.
    toggle->SetIsOn(true);
    toggle->SetIsOn(true);
    toggle->SetIsOn(false);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(UiToggleTest, SetIsOnWithoutNotifyChangesStateQuietly) {
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->activeSelf());
    EXPECT_TRUE(changes.empty());
}

TEST_F(UiToggleTest, GraphicIsShownOnlyWhileOn) {
    // Awake applies the current state to the graphic. SetUp assigned the graphic too late for the
    // first run, so the check mark would still be active here.
    toggle->Awake();  // the graphic was set after the component woke
    EXPECT_FALSE(check->activeSelf());
    toggle->SetIsOn(true);
    EXPECT_TRUE(check->activeSelf());
    toggle->SetIsOn(false);
    EXPECT_FALSE(check->activeSelf());
}

TEST_F(UiToggleTest, TapFlipsAndReportsTheNewState) {
    Tap({960, 540});
    Tap({960, 540});
    Tap({960, 540});
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(UiToggleTest, TapOnTheCheckMarkReachesTheToggle) {
    toggle->SetIsOn(true);
    changes.clear();
    // The hit object has no toggle of its own, so the tap has to be passed up to its parent.
    Tap({960, 540});  // the check mark's image is on top of the toggle's
    EXPECT_EQ(changes, (std::vector<bool>{false}));
}

TEST_F(UiToggleTest, NonInteractableToggleKeepsItsState) {
    toggle->interactable = false;
    // A tap, a direct Press and the UI system's press are all refused; the last one also says why.
    Tap({960, 540});
    toggle->Press();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(UiSystem::Current().Press(toggle->gameObject()), UiSystem::Result::NotInteractable);
}

TEST_F(UiToggleTest, DriverPressFlipsAtOnce) {
    // Takes effect within the call, with no step needed before the event arrives.
    EXPECT_EQ(UiSystem::Current().Press(toggle->gameObject()), UiSystem::Result::Done);
    EXPECT_EQ(changes, (std::vector<bool>{true}));
}

}  // namespace
}  // namespace lockhaul
