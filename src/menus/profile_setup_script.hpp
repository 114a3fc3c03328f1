#pragma once

#include <memory>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class InputField;
class Sprite;
class Text;

/// The profile dialog: previews the stored or a newly picked character and stores the player's
/// name ("PlayerName") and character ("PlayerCharacters"). Carried by the dialog's root object.
class ProfileSetupScript : public Component {
public:
    /// The preview; carries the image widget that shows the character.
    Ref<GameObject> CharacterImage;
    /// One picture per character; the index is the character number.
    std::vector<std::shared_ptr<Sprite>> ProfileCharacters;
    Ref<InputField> Username;
    /// Shows the stored name.
    Ref<Text> Placeholderusername;
    /// The mark on each character button, by character number: shown on the one previewed.
    std::vector<Ref<GameObject>> CharacterMarks;

    static constexpr const char* kDefaultPlayerName = " ";
    static constexpr float kCloseDelaySeconds = 1.0f;

    void OnEnable() override;
    void Start() override;

    /// The preview and the mark show the stored character, which is the pending pick until
    /// another is picked.
    void EnableOnStartDemoCharacter();
    /// A character button: click sound, then the pick is pending and previewed.
    void CharacterSelected(int Number);
    /// The preview shows character `Value`.
    void ChangeDemoCharacterOnUserSelection(int Value);
    /// Stores the pending pick (the stored character when none was made since the dialog
    /// opened) and closes the dialog one second of game time later.
    void SaveSettings();
    /// Click sound, rewrites the stored character unchanged and hides the dialog.
    void CloseProfileSetupDialogue();
    /// Stores the name field's whole text, unchecked, and shows it as the stored name.
    void UpdateUsername();

    /// The pending pick of this scene visit.
    int characterSelectedyPlayer() const { return CharacterSelectedyPlayer_; }

private:
    void ShowCharacter(int number);

    int CharacterSelectedyPlayer_ = 0;
};

}  // namespace lockhaul
