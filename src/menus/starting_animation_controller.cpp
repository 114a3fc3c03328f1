#include "menus/starting_animation_controller.hpp"

#include "menus/story_controller.hpp"
#include "menus/utf8_letters.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {

void StartingAnimationController::Start() {
    // Only the key's presence counts; with it the button keeps its scene state.
    if (!Prefs::HasKey(StoryController::kStartAnimKey) && SkipButton) {
        SkipButton->SetActive(false);
    }
    DisplayText();
}

void StartingAnimationController::DisplayText() {
    if (!StoryText) {
        Log::Error("StartingAnimationController: StoryText is not set");
        return;
    }
    // Named calls run on hidden objects too; a hidden intro types nothing.
    if (!gameObject().activeInHierarchy()) {
        return;
    }
    StartRoutine(TypePage());
}

Routine StartingAnimationController::TypePage() {
    for (size_t i = 0;; ++i) {
        if (index < 0 || index >= static_cast<int>(Texts.size())) {
            Log::Error("StartingAnimationController: no page " + std::to_string(index));
            co_return;
        }
        Objective = Texts[index];
        const std::vector<std::string> letters = Utf8Letters::Split(Objective);
        // An empty page types nothing, and the intro stops there.
        if (i >= letters.size() || !StoryText) {
            co_return;
        }
        StoryText->SetText(StoryText->text() + letters[i]);
        if (i + 1 == letters.size()) {
            Invoke("StartNext", kPagePauseSeconds);
            co_return;
        }
        // Real time: the rate prompts' slow time scale does not slow the typing, only the pauses.
        co_await RealtimeSeconds{kLetterRealSeconds};
    }
}

void StartingAnimationController::StartNext() {
    if (index < static_cast<int>(Texts.size()) - 1) {
        if (StoryText) {
            StoryText->SetText("");
        }
        ++index;
        DisplayText();
    }
}

LOCKHAUL_COMPONENT(StartingAnimationController,
                   field("Objective", &StartingAnimationController::Objective),
                   field("Texts", &StartingAnimationController::Texts),
                   field("StoryText", &StartingAnimationController::StoryText),
                   field("index", &StartingAnimationController::index),
                   field("SkipButton", &StartingAnimationController::SkipButton),
                   operation("DisplayText", &StartingAnimationController::DisplayText),
                   operation("StartNext", &StartingAnimationController::StartNext));

}  // namespace lockhaul
