/*
 * Checks the profile dialog's script on a dialog built in code: showing the stored name and
 * character, previewing a pick, saving, and closing after a delay. A pick and a name follow
 * different paths: a pick stays in the script until SaveSettings stores it, whereas a name is
 * stored as soon as UpdateUsername runs. Stored values are written before the dialog opens, and a
 * frame is run after it is shown so that the script has started before anything is checked.
 */
#include "menus/profile_setup_script.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_constants.hpp"
#include "menus/screen_test_fixture.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {
namespace {

class ProfileTest : public testing::ScreenTest {
protected:
    /// The dialog, shown or hidden, with four character pictures.
    void Build(bool shown = true) {
        dialog = engine.CreateObject("ProfileDialog");
        Transform* parent = &dialog->transform();
        preview = engine.CreateObject("Preview", parent)->AddComponent<Image>();
        field = engine.CreateObject("Name", parent)->AddComponent<InputField>();
        nameLabel = engine.CreateObject("StoredName", parent)->AddComponent<Text>();
        // Each picture is an object of its own, so comparing pointers later tells exactly which
        // character is shown.
        for (float shade : {0.1f, 0.3f, 0.5f, 0.7f}) {
            pictures.push_back(Sprite::Solid(Color{shade, 0.2f, 0.9f, 1}));
        }
        // Hidden before the script is added, so that the script does not start until a test opens
        // the dialog.
        if (!shown) {
            dialog->SetActive(false);
        }
        script = dialog->AddComponent<ProfileSetupScript>();
        // The references are filled in after AddComponent, so they are not there yet while the
        // component is being added; tests run a frame before they check what the script made of
        // them.
        script->CharacterImage = &preview->gameObject();
        script->ProfileCharacters = pictures;
        script->Username = field;
        script->Placeholderusername = nameLabel;
    }
    // Runs no frame, so what the script does on being shown again must be done by the time this
    // returns.
    void Reopen() {
        dialog->SetActive(false);
        dialog->SetActive(true);
    }

    GameObject* dialog = nullptr;
    Image* preview = nullptr;
    InputField* field = nullptr;
    Text* nameLabel = nullptr;
    std::vector<std::shared_ptr<Sprite>> pictures;
    ProfileSetupScript* script = nullptr;
};

TEST_F(ProfileTest, FirstRunShowsASingleSpaceAsTheNameAndCharacterZero) {
    Build();
    RunFrames(1);
    EXPECT_EQ(nameLabel->text(), " ");
    EXPECT_EQ(preview->overrideSprite, pictures[0]);
}

TEST_F(ProfileTest, OpeningShowsTheStoredCharacterAndName) {
    Prefs::SetInt(GameConstants::PlayerCharacters, 3);
    Prefs::SetString(GameConstants::PlayerName, "Ravi");
    Build(false);
    RunFrames(1);
    EXPECT_EQ(nameLabel->text(), "") << "a hidden dialog sets itself up when first opened";
    dialog->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(preview->overrideSprite, pictures[3]);
    EXPECT_EQ(nameLabel->text(), "Ravi");
}

TEST_F(ProfileTest, APickOnlyPreviewsUntilSavedAndIsForgottenOnReopening) {
    AddClickService();
    Prefs::SetInt(GameConstants::PlayerCharacters, 1);
    Build();
    RunFrames(1);
    // Taking the clicks empties the count, so the next reading holds just those made by the pick.
    TakeClicks();
    script->CharacterSelected(2);
    EXPECT_EQ(TakeClicks(), 1);
    EXPECT_EQ(preview->overrideSprite, pictures[2]);
    EXPECT_EQ(script->characterSelectedyPlayer(), 2);
    // The default of -1 cannot be mistaken for a character, so a missing key would show up as a
    // failure.
    EXPECT_EQ(Prefs::GetInt(GameConstants::PlayerCharacters, -1), 1) << "nothing stored yet";
    Reopen();
    EXPECT_EQ(preview->overrideSprite, pictures[1]) << "the stored character again";
}

TEST_F(ProfileTest, SavingWithoutANewPickKeepsTheCharacterShownAsChosen) {
    Prefs::SetInt(GameConstants::PlayerCharacters, 3);
    Build();
    RunFrames(1);
    // Nothing was picked, so the 3 stored below must have been taken over when the dialog opened.
    // A script that started from 0 would overwrite the player's character here.
    script->SaveSettings();
    EXPECT_EQ(Prefs::GetInt(GameConstants::PlayerCharacters, -1), 3);
}

TEST_F(ProfileTest, TheMarkFollowsTheStoredCharacterThenThePick) {
    Prefs::SetInt(GameConstants::PlayerCharacters, 2);
    Build(false);
    std::vector<GameObject*> marks;
    for (int i = 0; i < 4; ++i) {
        marks.push_back(engine.CreateObject("Mark" + std::to_string(i), &dialog->transform()));
        // The marks are added while the dialog is hidden, so they are in place when opening sets
        // them.
        script->CharacterMarks.emplace_back(marks.back());
    }
    // Returns the indexes of all visible marks, so comparing with a one-element list also proves
    // that the other three are hidden.
    auto marked = [&] {
        std::vector<int> shown;
        for (int i = 0; i < 4; ++i) {
            if (marks[i]->activeSelf()) {
                shown.push_back(i);
            }
        }
        return shown;
    };
    dialog->SetActive(true);
    RunFrames(1);
    EXPECT_EQ(marked(), std::vector<int>{2}) << "opening marks the stored character";
    script->CharacterSelected(0);
    EXPECT_EQ(marked(), std::vector<int>{0}) << "a pick moves the mark";
    Reopen();
    EXPECT_EQ(marked(), std::vector<int>{2}) << "an unsaved pick is forgotten with its mark";
}

TEST_F(ProfileTest, SaveStoresTheLastPickAndClosesOneGameSecondLaterWithASecondClick) {
    AddClickService();
    Build();
    RunFrames(1);
    script->CharacterSelected(1);
    script->CharacterSelected(2);
    // Drops the clicks of the two picks, leaving the save's own click to be counted.
    TakeClicks();
    script->SaveSettings();
    EXPECT_EQ(Prefs::GetInt(GameConstants::PlayerCharacters, -1), 2);
    EXPECT_EQ(TakeClicks(), 1);
    // The delay is 60 frames in all: after 59 the dialog must still be open and silent, and the
    // next frame closes it with the second click.
    RunFrames(59);
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_EQ(TakeClicks(), 0);
    RunFrames(1);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_EQ(TakeClicks(), 1);
    EXPECT_EQ(Prefs::GetInt(GameConstants::PlayerCharacters, -1), 2);
}

TEST_F(ProfileTest, TheCloseDelayRunsOnGameTime) {
    Build();
    RunFrames(1);
    engine.SetTimeScale(0.5f);
    script->SaveSettings();
    // At half speed the same delay takes twice as many frames, 120 in place of 60, so the dialog
    // is still open after 119.
    RunFrames(119);
    EXPECT_TRUE(dialog->activeSelf());
    RunFrames(1);
    EXPECT_FALSE(dialog->activeSelf());
}

TEST_F(ProfileTest, ClosingWritesTheStoredCharacterBackSoTheKeyExists) {
    Build();
    RunFrames(1);
    // Without the key at first, the 0 read below must have been written by closing; a key still
    // missing would read as -1.
    ASSERT_FALSE(Prefs::HasKey(GameConstants::PlayerCharacters));
    script->CloseProfileSetupDialogue();
    EXPECT_EQ(Prefs::GetInt(GameConstants::PlayerCharacters, -1), 0);
    EXPECT_FALSE(dialog->activeSelf());
}

TEST_F(ProfileTest, TheNameIsStoredAsTypedWithoutSaving) {
    Build();
    RunFrames(1);
    for (const std::string name : {"Ann Lee ", "", "  Zoë"}) {
        // Sets the text without raising the edit event, so the direct call below is what stores
        // it. Spaces at either end and letters beyond ASCII must come back unchanged.
        field->SetTextWithoutNotify(name);
        script->UpdateUsername();
        EXPECT_TRUE(Prefs::HasKey(GameConstants::PlayerName));
        EXPECT_EQ(Prefs::GetString(GameConstants::PlayerName, "absent"), name);
        EXPECT_EQ(nameLabel->text(), name);
    }
}

TEST_F(ProfileTest, TheFieldsEditEventStoresTheName) {
    Build();
    // The binding names its component and operation as a scene file would, so this also covers
    // finding the operation by name.
    EventBinding binding;
    binding.target = dialog;
    binding.component = "ProfileSetupScript";
    binding.operation = "UpdateUsername";
    field->onEndEdit.bindings.push_back(binding);
    RunFrames(1);
    // Follows a player's steps: pressing focuses the field, typing fills it, and leaving it raises
    // onEndEdit, which runs the binding.
    field->Press();
    field->TypeText("Kim");
    field->DeactivateInputField();
    EXPECT_EQ(Prefs::GetString(GameConstants::PlayerName, "absent"), "Kim");
}

TEST_F(ProfileTest, ACharacterOutsideThePicturesLeavesThePreviewAndSaysSo) {
    Build();
    RunFrames(1);
    // Clears earlier errors so that the comparison below sees just the one raised by the bad
    // number.
    TakeErrors();
    // Four pictures allow the numbers 0 to 3. For 7 the preview must keep its present picture, not
    // go blank.
    script->ChangeDemoCharacterOnUserSelection(7);
    EXPECT_EQ(preview->overrideSprite, pictures[0]);
    EXPECT_EQ(TakeErrors(),
              std::vector<std::string>{"ProfileSetupScript: no picture for character 7"});
}

}  // namespace
}  // namespace lockhaul
