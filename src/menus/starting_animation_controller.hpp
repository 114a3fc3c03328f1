#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/routine.hpp"

namespace lockhaul {

class Text;

/// The intro: pages typed one after the other on real time, with a pause of game time between
/// them. Its skip button is offered only once the story was seen to its end ("StartAnim").
class StartingAnimationController : public Component {
public:
    static constexpr float kLetterRealSeconds = 0.05f;
    static constexpr float kPagePauseSeconds = 1.0f;

    /// The page being typed (a copy of the current entry of Texts).
    std::string Objective;
    /// The intro's pages.
    std::vector<std::string> Texts;
    /// The label the page is typed into.
    Ref<Text> StoryText;
    /// The current page, 0-based.
    int index = 0;
    Ref<GameObject> SkipButton;

    void Start() override;

    /// Starts typing page `index` (a routine; one letter per step).
    void DisplayText();
    /// The next page, if any; the last page stays on screen.
    void StartNext();

private:
    Routine TypePage();
};

}  // namespace lockhaul
