#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/routine.hpp"

namespace lockhaul {

class AudioSource;
class Image;
class Sprite;
class Text;

/// The story: eight lines between the instructor and the player, each typed letter by letter on
/// game time with the speaker's picture; Next moves on, and Next on the last line records
/// "StartAnim".
class StoryController : public Component {
public:
    static constexpr int kLineCount = 8;
    static constexpr float kLetterSeconds = 0.02f;
    static constexpr const char* kStartAnimKey = "StartAnim";

    /// The label the current line is typed into.
    Ref<Text> DialogText;
    /// Shown only when a line is complete.
    Ref<GameObject> NextButton;
    /// Per line: true, the instructor speaks; false, the player.
    std::vector<bool> isInstructor;
    /// Shows the speaker's picture.
    Ref<Image> avatarImg;
    /// The player's picture for each character number of the profile.
    std::vector<std::shared_ptr<Sprite>> PlayerSprites;
    std::shared_ptr<Sprite> InstructorSprite;
    /// The typing click.
    Ref<AudioSource> TypingSound;

    void Start() override;

    /// Starts typing line `index` (a routine; one letter per step).
    void DisplayText();
    /// The next line, or on the last line records that the story was seen to its end.
    void NextButtonPressed();

    /// The dialogue with `name` inserted exactly as given.
    static std::array<std::string, kLineCount> BuildConversation(const std::string& name);

    int index() const { return index_; }
    const std::array<std::string, kLineCount>& conversation() const { return conversation_; }

private:
    Routine TypeLine();
    void ShowSpeaker();
    bool InstructorSpeaks(int line) const;

    std::array<std::string, kLineCount> conversation_;
    int index_ = 0;
};

}  // namespace lockhaul
