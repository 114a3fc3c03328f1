/*
 * Keeps a pending character number apart from the stored one: opening the dialog loads it from the
 * prefs, a character button replaces it, and SaveSettings writes it back. Loading and picking both
 * go through ShowCharacter, which updates the marks and the picture. The name takes a separate
 * path, from the input field straight to the label and the prefs, without waiting for a save.
 */
#include "menus/profile_setup_script.hpp"

#include <string>

#include "core/game_constants.hpp"
#include "core/sound_and_music_controller.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {
// Runs again whenever the hidden dialog is shown, so a pick that was left unsaved gives way to the
// stored character.
void ProfileSetupScript::OnEnable() {
    EnableOnStartDemoCharacter();
}

void ProfileSetupScript::Start() {
    EnableOnStartDemoCharacter();
    // The name label is filled once; afterwards it follows UpdateUsername.
    if (Text* label = Placeholderusername.Get()) {
        label->SetText(Prefs::GetString(GameConstants::PlayerName, kDefaultPlayerName));
    }
}

void ProfileSetupScript::EnableOnStartDemoCharacter() {
    // The dialog shows the stored character as chosen, so a save without a new pick keeps it
    // rather than storing character 0 under the player's eyes.
    CharacterSelectedyPlayer_ = Prefs::GetInt(GameConstants::PlayerCharacters, 0);
    // A save without the key reads as 0, which previews the first picture.
    ShowCharacter(CharacterSelectedyPlayer_);
}

void ProfileSetupScript::CharacterSelected(int Number) {
    SoundAndMusicController::PlayButtonClick(*this);
    CharacterSelectedyPlayer_ = Number;
    ChangeDemoCharacterOnUserSelection(Number);
}

// Changes only the preview; the pending pick stays as it was, so a save after this call alone
// still stores the earlier number.
void ProfileSetupScript::ChangeDemoCharacterOnUserSelection(int Value) {
    ShowCharacter(Value);
}

void ProfileSetupScript::SaveSettings() {
    SoundAndMusicController::PlayButtonClick(*this);
    // Stored before the delay starts, because CloseProfileSetupDialogue reads this key back and
    // must find the new pick there.
    Prefs::SetInt(GameConstants::PlayerCharacters, CharacterSelectedyPlayer_);
    Invoke("CloseProfileSetupDialogue", kCloseDelaySeconds);
}

void ProfileSetupScript::CloseProfileSetupDialogue() {
    SoundAndMusicController::PlayButtonClick(*this);
    // Written back unchanged, so the key exists after the first close.
    Prefs::SetInt(GameConstants::PlayerCharacters,
                  Prefs::GetInt(GameConstants::PlayerCharacters, 0));
    gameObject().SetActive(false);
}

// The input field is required, the label is not: without the label the name is still stored.
void ProfileSetupScript::UpdateUsername() {
    if (!Username) {
        Log::Error("ProfileSetupScript: Username is not set");
        return;
    }
    const std::string name = Username->text();
    if (Text* label = Placeholderusername.Get()) {
        label->SetText(name);
    }
    Prefs::SetString(GameConstants::PlayerName, name);
}

// Marks and pictures are two lists of independent length. With three marks and two pictures,
// number 2 shows the third mark, then logs an error and keeps the old picture.
void ProfileSetupScript::ShowCharacter(int number) {
    for (size_t i = 0; i < CharacterMarks.size(); ++i) {
        if (GameObject* mark = CharacterMarks[i].Get()) {
            // Every live mark is set either way, so the previous choice is unmarked in the same
            // pass; a number that fits no mark hides them all.
            mark->SetActive(static_cast<int>(i) == number);
        }
    }
    // A number outside the pictures leaves the preview as it is.
    if (number < 0 || number >= static_cast<int>(ProfileCharacters.size())) {
        Log::Error("ProfileSetupScript: no picture for character " + std::to_string(number));
        return;
    }
    // A missing preview object and one without an image widget both end in the error below.
    Image* preview = CharacterImage ? CharacterImage->GetComponent<Image>() : nullptr;
    if (!preview) {
        Log::Error("ProfileSetupScript: CharacterImage has no image");
        return;
    }
    preview->overrideSprite = ProfileCharacters[number];
}

// SaveSettings reaches CloseProfileSetupDialogue through the operation name given here, so the two
// strings must stay the same.
LOCKHAUL_COMPONENT(ProfileSetupScript, field("CharacterImage", &ProfileSetupScript::CharacterImage),
                   field("ProfileCharacters", &ProfileSetupScript::ProfileCharacters),
                   field("Username", &ProfileSetupScript::Username),
                   field("Placeholderusername", &ProfileSetupScript::Placeholderusername),
                   field("CharacterMarks", &ProfileSetupScript::CharacterMarks),
                   operation("EnableOnStartDemoCharacter",
                             &ProfileSetupScript::EnableOnStartDemoCharacter),
                   operation("CharacterSelected", &ProfileSetupScript::CharacterSelected),
                   operation("ChangeDemoCharacterOnUserSelection",
                             &ProfileSetupScript::ChangeDemoCharacterOnUserSelection),
                   operation("SaveSettings", &ProfileSetupScript::SaveSettings),
                   operation("CloseProfileSetupDialogue",
                             &ProfileSetupScript::CloseProfileSetupDialogue),
                   operation("UpdateUsername", &ProfileSetupScript::UpdateUsername));

}  // namespace lockhaul
