/*
 * Plays a fixed dialogue, typed letter by letter into one label. DisplayText starts the TypeLine
 * routine for line index_, and the last letter brings up the next button. NextButtonPressed hides
 * the button, advances index_, updates the speaker's picture, empties the label and starts typing
 * again. TypeLine appends to whatever the label holds, so the label must be emptied before each
 * DisplayText. Pressing next on the last line sets the key whose absence makes
 * StartingAnimationController hide its skip button.
 */
#include "menus/story_controller.hpp"

#include "core/game_constants.hpp"
#include "menus/utf8_letters.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {

// Positions matter: InstructorSpeaks picks the speaker by line number, so inserting or moving a
// line means adjusting its fallback and the isInstructor flags.
std::array<std::string, StoryController::kLineCount> StoryController::BuildConversation(
    const std::string& name) {
    return {
        "Hello " + name + "! How are You ?",
        "Hello Sir, I am Good...",
        "Great....! Listen " + name +
            "....! You are given with mission of transporting these prisoners from these Army "
            "Jails to the new Destination where there is the capacity of more prisoners.",
        "As You are about to retire, this is your last mission, Because this is the critical "
        "mission. So GOvt cannot trust newbies. ...!!",
        "Yes Sir....!",
        "So Hurry up " + name +
            "! At the end of this mission,  you will have your Farewell and Retirement Event!! ...",
        "Ok Sir....!",
        "Good Luck " + name + "....!",
    };
}

void StoryController::Start() {
    if (NextButton) {
        NextButton->SetActive(false);
    }
    // Must come before DisplayText, which types from this array. The name is read once here, so a
    // later change of it does not reach the lines already built.
    conversation_ = BuildConversation(Prefs::GetString(GameConstants::PlayerName, ""));
    if (DialogText) {
        DialogText->SetText("");
    }
    DisplayText();
    ShowSpeaker();
}

void StoryController::DisplayText() {
    if (!DialogText) {
        Log::Error("StoryController: DialogText is not set");
        return;
    }
    StartRoutine(TypeLine());
}

// The next button is shown from inside the loop, so each line needs at least one letter; an empty
// line would end the routine with the button still hidden.
Routine StoryController::TypeLine() {
    // Split once before the first wait, so the routine finishes this line even if index_ changes
    // meanwhile.
    const std::vector<std::string> letters = Utf8Letters::Split(conversation_[index_]);
    for (size_t i = 0; i < letters.size(); ++i) {
        // Tested again for each letter, since the label can be destroyed while the routine waits.
        if (!DialogText) {
            co_return;
        }
        DialogText->SetText(DialogText->text() + letters[i]);
        if (i + 1 == letters.size()) {
            if (NextButton) {
                NextButton->SetActive(true);
            }
            co_return;
        }
        // Once per letter but the last: a one-letter line shows Next without a click.
        if (AudioSource* sound = TypingSound.Get()) {
            sound->Play();
        }
        co_await Seconds{kLetterSeconds};
    }
}

void StoryController::NextButtonPressed() {
    // Hidden while a line is typed, so that a second press cannot start another routine appending
    // to the same label.
    if (NextButton) {
        NextButton->SetActive(false);
    }
    if (index_ >= kLineCount - 1) {
        // The last line stays on screen, and Next stays hidden.
        Prefs::SetInt(kStartAnimKey, 1);
        return;
    }
    // Advanced before the calls below, because ShowSpeaker and TypeLine both read index_.
    ++index_;
    ShowSpeaker();
    if (DialogText) {
        DialogText->SetText("");
    }
    DisplayText();
}

bool StoryController::InstructorSpeaks(int line) const {
    if (line < static_cast<int>(isInstructor.size())) {
        return isInstructor[line];
    }
    // Without a flag, the speaker the line was written for: the player answers lines 1, 4 and 6.
    return line != 1 && line != 4 && line != 6;
}

void StoryController::ShowSpeaker() {
    Image* avatar = avatarImg.Get();
    // The picture is optional: without it the dialogue still runs.
    if (!avatar) {
        return;
    }
    if (InstructorSpeaks(index_)) {
        avatar->sprite = InstructorSprite;
        return;
    }
    // Read from the prefs at each player line, not kept from Start.
    int character = Prefs::GetInt(GameConstants::PlayerCharacters, 0);
    if (character < 0 || character >= static_cast<int>(PlayerSprites.size())) {
        Log::Error("StoryController: no player picture for character " + std::to_string(character) +
                   "; character 0 shown");
        character = 0;
    }
    // With no pictures even character 0 is out of range, so the avatar keeps the sprite it had.
    if (!PlayerSprites.empty()) {
        avatar->sprite = PlayerSprites[character];
    }
}

LOCKHAUL_COMPONENT(StoryController, field("DialogText", &StoryController::DialogText),
                   field("NextButton", &StoryController::NextButton),
                   field("isInstructor", &StoryController::isInstructor),
                   field("avatarImg", &StoryController::avatarImg),
                   field("PlayerSprites", &StoryController::PlayerSprites),
                   field("InstructorSprite", &StoryController::InstructorSprite),
                   field("TypingSound", &StoryController::TypingSound),
                   operation("DisplayText", &StoryController::DisplayText),
                   operation("NextButtonPressed", &StoryController::NextButtonPressed));

}  // namespace lockhaul
