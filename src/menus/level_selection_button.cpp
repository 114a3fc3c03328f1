#include "menus/level_selection_button.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"

namespace lockhaul {

void LevelSelectionButton::LockButton() {
    SetLook(false);
}

void LevelSelectionButton::UnlockButton() {
    SetLook(true);
}

void LevelSelectionButton::SetLook(bool open) {
    // A level button may be a button, a toggle (to keep the pick marked) or both.
    if (Button* button = gameObject().GetComponent<Button>()) {
        button->interactable = open;
    }
    if (Toggle* toggle = gameObject().GetComponent<Toggle>()) {
        toggle->interactable = open;
    }
    if (Text* label = LockText.Get()) {
        label->SetText(open ? kUnlockedText : kLockedText);
        label->color = open ? kUnlockedColor : kLockedColor;
    }
}

LOCKHAUL_COMPONENT(LevelSelectionButton, field("LockText", &LevelSelectionButton::LockText),
                   operation("LockButton", &LevelSelectionButton::LockButton),
                   operation("UnlockButton", &LevelSelectionButton::UnlockButton));

}  // namespace lockhaul
