/*
 * Drives a text field through taps, queued characters and key presses, and records what its two
 * events report. A tap gives the field focus, text and keys then reach it on the next step, and
 * Return or a tap elsewhere ends the edit. The fixture's listeners append to changes and endEdits,
 * so tests compare whole event sequences, not just the final text. Later tests call the UI
 * system's own Type, which focuses, types and ends the edit in one call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_test_fixture.hpp"

namespace lockhaul {
namespace {

// A 400x80 name field in the middle of the screen, with its label and placeholder, and a button
// elsewhere.
class UiInputFieldTest : public testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* canvas = MakeCanvas();
        GameObject* object = MakeRect("Username", canvas, {0, 0}, {400, 80});
        object->AddComponent<Image>();
        label = MakeRect("Label", object, {0, 0}, {380, 60})->AddComponent<Text>();
        hint = MakeRect("Placeholder", object, {0, 0}, {380, 60});
        hint->AddComponent<Text>()->SetText("Your name");
        field = object->AddComponent<InputField>();
        field->textComponent = label;
        field->placeholder = hint;
        field->onValueChanged.AddListener(
            [this](const OpArg& v) { changes.push_back(std::get<std::string>(v)); });
        field->onEndEdit.AddListener(
            [this](const OpArg& v) { endEdits.push_back(std::get<std::string>(v)); });
        MakeButton("Save", canvas, {0, -300}, {200, 100}, &saves);
    }
    void Focus() { Tap(onField); }
    // Text is only queued here; the step delivers it to whichever field has focus, or to none.
    void Type(const std::string& text) {
        Input::AddText(text);
        Step();
    }
    // Releasing the key and stepping again makes repeated calls count as separate presses.
    void PressKey(Key key) {
        Input::PressKey(key);
        Step();
        Input::ReleaseKey(key);
        Step();
    }
    using Strings = std::vector<std::string>;
    // Screen points with y downwards on a 1920x1080 screen. The field is centred at (960, 540),
    // and Save, placed 300 units below the middle, is at 540 + 300 = 840.
    const Vec2 onField{960, 540};
    const Vec2 onSave{960, 840};
    const Vec2 nowhere{100, 100};
    InputField* field = nullptr;
    Text* label = nullptr;
    GameObject* hint = nullptr;
    int saves = 0;
    Strings changes;
    Strings endEdits;
};

TEST_F(UiInputFieldTest, TapFocusesAndEachTypedCharacterIsAChange) {
    Type("x");  // not focused yet: nothing arrives
    EXPECT_EQ(field->text(), "");
    Focus();
    EXPECT_TRUE(field->isFocused());
    Type("Bob");
    EXPECT_EQ(field->text(), "Bob");
    EXPECT_EQ(changes, (Strings{"B", "Bo", "Bob"}));
    EXPECT_EQ(label->text(), "Bob");
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_TRUE(endEdits.empty());
}

TEST_F(UiInputFieldTest, BackspaceDeletesTheLastCharacter) {
    Focus();
    Type("Ané");
    // Drops the three events from typing, so the list below holds deletions alone.
    changes.clear();
    // The é takes two bytes in UTF-8, and one Backspace must remove both or broken text would
    // remain.
    PressKey(Key::Backspace);
    EXPECT_EQ(field->text(), "An");
    PressKey(Key::Backspace);
    PressKey(Key::Backspace);
    EXPECT_EQ(changes, (Strings{"An", "A", ""}));
    EXPECT_TRUE(hint->activeSelf());
    PressKey(Key::Backspace);  // nothing left: no change
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(UiInputFieldTest, CharacterLimitCountsCharactersNotBytes) {
    field->characterLimit = 3;
    Focus();
    Type("h\xC3\xA9llo");  // "héllo"
    EXPECT_EQ(field->text(), "h\xC3\xA9l");
    EXPECT_EQ(changes.size(), 3u);
    // "hél" is three characters but 1 + 2 + 1 = 4 bytes, so the caret has two different offsets.
    // Code that slices the string needs the byte one.
    EXPECT_EQ(field->caretPosition(), 3);
    EXPECT_EQ(field->caretByteOffset(), 4u);
    field->SetText("abcdef");
    EXPECT_EQ(field->text(), "abc");
}

TEST_F(UiInputFieldTest, ControlCharactersAndBrokenBytesAreNotTyped) {
    Focus();
    // The literal is split because c is a hex digit and would otherwise be read as part of \xC3.
    // That byte starts a two-byte character which never completes, so it is dropped while the c
    // after it is kept.
    Type(
        "a\nb\x01\xFF\xC3"
        "c\t");
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(changes, (Strings{"a", "ab", "abc"}));
}

TEST_F(UiInputFieldTest, ReturnEndsTheEdit) {
    Focus();
    Type("Bob");
    PressKey(Key::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(endEdits, (Strings{"Bob"}));
    Type("!");
    EXPECT_EQ(field->text(), "Bob");
}

TEST_F(UiInputFieldTest, TappingElsewhereEndsTheEdit) {
    Focus();
    Type("Al");
    Tap(nowhere);
    EXPECT_EQ(endEdits, (Strings{"Al"}));
    // Refocusing and leaving without typing reports "Al" a second time: the end event marks the
    // end of an edit, not a changed text.
    Focus();
    Tap(onField);  // tapping the field being edited keeps editing
    EXPECT_TRUE(field->isFocused());
    Tap(onSave);
    EXPECT_EQ(endEdits, (Strings{"Al", "Al"}));
    // The tap that ends the edit also presses the button it landed on.
    EXPECT_EQ(saves, 1);
}

TEST_F(UiInputFieldTest, FocusSelectsTheTextSoTypingReplacesIt) {
    field->SetText("Old");
    // Cleared so that the list covers the typing and deleting below, whatever SetText itself
    // reported.
    changes.clear();
    Focus();
    EXPECT_TRUE(field->allSelected());
    Type("N");
    EXPECT_EQ(field->text(), "N");
    EXPECT_FALSE(field->allSelected());
    PressKey(Key::Return);
    Focus();
    PressKey(Key::Backspace);  // deletes the whole selection
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changes, (Strings{"N", ""}));
}

TEST_F(UiInputFieldTest, NonInteractableFieldIsNotFocused) {
    field->interactable = false;
    Focus();
    Type("Bob");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), "");
}

TEST_F(UiInputFieldTest, HiddenFieldStopsEditingQuietly) {
    Focus();
    // Deactivating drops the focus at once, with no step in between, and does not report an end of
    // edit.
    field->gameObject().SetActive(false);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(UiSystem::Current().focused(), nullptr);
    EXPECT_TRUE(endEdits.empty());
}

TEST_F(UiInputFieldTest, DrawListMarksTheLabelThatShowsTheCaret) {
    auto caretOwners = [&] {
        // Rebuilds the element list directly, so the caret mark can be read without running a
        // frame.
        UiSystem::Current().Refresh();
        std::vector<const InputField*> owners;
        for (const UiElement& element : UiSystem::Current().elements()) {
            if (element.caretOf) {
                EXPECT_EQ(element.text, label);
                owners.push_back(element.caretOf);
            }
        }
        return owners;
    };
    EXPECT_TRUE(caretOwners().empty());
    Focus();
    EXPECT_EQ(caretOwners(), (std::vector<const InputField*>{field}));
}

TEST_F(UiInputFieldTest, TypeReplacesTheTextCharacterByCharacterThenEndsTheEdit) {
    field->SetText("Old");
    changes.clear();
    EXPECT_EQ(UiSystem::Current().Type(field->gameObject(), "Neo"), UiSystem::Result::Done);
    EXPECT_EQ(changes, (Strings{"N", "Ne", "Neo"}));
    EXPECT_EQ(endEdits, (Strings{"Neo"}));
    EXPECT_FALSE(field->isFocused());

    // An empty text is still a full edit: it clears "Neo" and reports the end with an empty
    // string.
    EXPECT_EQ(UiSystem::Current().Type(field->gameObject(), ""), UiSystem::Result::Done);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(endEdits, (Strings{"Neo", ""}));
}

TEST_F(UiInputFieldTest, TypingIntoOneFieldEndsTheEditOfAnother) {
    // The second field has no label, placeholder or listeners. Text entry works without them, and
    // endEdits therefore holds the first field's event alone.
    GameObject* other = MakeRect("Other", &field->gameObject(), {0, 300}, {100, 100});
    auto* second = other->AddComponent<InputField>();
    Focus();
    Type("A");
    UiSystem::Current().Type(*other, "B");
    EXPECT_EQ(endEdits, (Strings{"A"}));
    EXPECT_EQ(second->text(), "B");
    EXPECT_FALSE(field->isFocused());
}

}  // namespace
}  // namespace lockhaul
