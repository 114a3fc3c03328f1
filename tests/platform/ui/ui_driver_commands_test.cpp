/*
 * Runs text commands against a small menu and compares the answer lines. Each script line gives
 * one answer: "ok", with a value where one was asked for, or "error" with a reason. The commands
 * act on the widgets directly instead of going through simulated input, so the tests can check
 * counters and event lists as soon as Run returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/driver_script.hpp"
#include "ui_test_fixture.hpp"

namespace lockhaul {
namespace {

// A menu with widgets in every state the commands answer for.
class UiDriverTest : public testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* canvas = MakeCanvas();
        // Play, Locked and Hidden share one counter, so a count of 0 proves that none of them
        // fired.
        MakeButton("Play", canvas, {0, 0}, {200, 100}, &plays);
        MakeButton("Locked", canvas, {0, 200}, {200, 100}, &plays)->interactable = false;
        MakeButton("Hidden", canvas, {0, -200}, {200, 100}, &plays)->gameObject().SetActive(false);
        MakeRect("Label", canvas, {0, 400}, {400, 60})->AddComponent<Text>()->SetText("Hello");
        music = MakeRect("Music", canvas, {400, 0}, {100, 100})->AddComponent<Toggle>();
        music->onValueChanged.AddListener([this](const OpArg&) { ++musicChanges; });

        name = MakeRect("Name", canvas, {-400, 0}, {400, 80})->AddComponent<InputField>();
        name->onValueChanged.AddListener(
            [this](const OpArg& v) { changes.push_back(std::get<std::string>(v)); });
        name->onEndEdit.AddListener(
            [this](const OpArg& v) { endEdits.push_back(std::get<std::string>(v)); });
        MakeRect("Frozen", canvas, {-400, 200}, {400, 80})
            ->AddComponent<InputField>()
            ->interactable = false;
        MakeRect("Gone", canvas, {-400, -200}, {400, 80})
            ->AddComponent<InputField>()
            ->gameObject()
            .SetActive(false);
    }
    /// Runs `script` through the driver and returns its answer lines.
    std::vector<std::string> Run(const std::string& script) {
        return testing::DriverAnswerLines(engine, script);
    }
    using Lines = std::vector<std::string>;
    int plays = 0;
    int musicChanges = 0;
    Toggle* music = nullptr;
    InputField* name = nullptr;
    Lines changes;
    Lines endEdits;
};

TEST_F(UiDriverTest, ClickPressesAtOnceWithoutRunningFrames) {
    // Remembered to show that clicks are carried out between frames: the count must not move.
    const long long frames = engine.frameCount();
    EXPECT_EQ(Run("click Canvas/Play\nclick Canvas/Music\nget Canvas/Music:Toggle.isOn\n"),
              (Lines{"ok", "ok", "ok true"}));
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(musicChanges, 1);
    EXPECT_EQ(engine.frameCount(), frames);
}

TEST_F(UiDriverTest, ClickAnswersEachRefusal) {
    // The missing object, inactive object, locked button and plain label each get their own
    // answer. Too few or too many words give the usage line, so "click Canvas/Play extra" must not
    // press Play.
    EXPECT_EQ(Run("click Canvas/Nope\n"
                  "click Canvas/Hidden\n"
                  "click Canvas/Locked\n"
                  "click Canvas/Label\n"
                  "click\n"
                  "click Canvas/Play extra\n"),
              (Lines{"error no object Canvas/Nope", "error not active", "error not interactable",
                     "error no button or toggle on Canvas/Label", "error usage: click PATH",
                     "error usage: click PATH"}));
    EXPECT_EQ(plays, 0);
}

TEST_F(UiDriverTest, TypeFiresAChangePerCharacterThenEndsTheEdit) {
    // Plain text keeps its inner space and loses the trailing ones. The text command answers with
    // a quoted JSON string, which keeps spaces visible.
    EXPECT_EQ(Run("type Canvas/Name Bo b  \ntext Canvas/Name\n"), (Lines{"ok", "ok \"Bo b\""}));
    EXPECT_EQ(changes, (Lines{"B", "Bo", "Bo ", "Bo b"}));
    EXPECT_EQ(endEdits, (Lines{"Bo b"}));
    EXPECT_FALSE(name->isFocused());
}

TEST_F(UiDriverTest, TypeTakesAJsonStringForSpacesAndEscapes) {
    EXPECT_EQ(Run("type Canvas/Name \"  two\\u00e9 \"\ntype Canvas/Name \"\"\n"),
              (Lines{"ok", "ok"}));
    EXPECT_EQ(endEdits, (Lines{"  two\xC3\xA9 ", ""}));
    EXPECT_EQ(name->text(), "");
}

TEST_F(UiDriverTest, TypeAnswersEachRefusal) {
    // A leading quote commits the argument to being JSON, so an unterminated one is refused. In 5"
    // the quote comes later, so the text is taken as it stands and replaces the field's content.
    EXPECT_EQ(Run("type Canvas/Nope x\n"
                  "type Canvas/Gone x\n"
                  "type Canvas/Frozen x\n"
                  "type Canvas/Play x\n"
                  "type Canvas/Name\n"
                  "type Canvas/Name \"unterminated\n"
                  "type Canvas/Name 5\"\n"),
              (Lines{"error no object Canvas/Nope", "error not active", "error not interactable",
                     "error no input field on Canvas/Play",
                     "error usage: type PATH TEXT (TEXT plain, or a JSON string)",
                     "error usage: type PATH TEXT (TEXT plain, or a JSON string)", "ok"}));
    EXPECT_EQ(name->text(), "5\"");
}

TEST_F(UiDriverTest, TextReadsLabelsAndInputFields) {
    // This field has no label attached, so the answer has to come from the field itself.
    name->SetText("Zed");
    EXPECT_EQ(Run("text Canvas/Label\ntext Canvas/Name\n"), (Lines{"ok \"Hello\"", "ok \"Zed\""}));
}

TEST_F(UiDriverTest, ClickEndsAnEditInProgress) {
    // Name is placed 400 units left of the middle: 960 - 400 = 560.
    Tap({560, 540});  // focuses Name
    ASSERT_TRUE(name->isFocused());
    EXPECT_EQ(Run("click Canvas/Play\n"), (Lines{"ok"}));
    EXPECT_FALSE(name->isFocused());
    // Nothing was typed, yet the edit still reports its end, with the empty text.
    EXPECT_EQ(endEdits, (Lines{""}));
}

}  // namespace
}  // namespace lockhaul
