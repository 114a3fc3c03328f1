/*
 * Gives one level button its look on request; it reads no stored progress itself. LockButton and
 * UnlockButton both go through SetLook, which changes press handling, label and padlock together
 * so that they stay in step. A part that is absent is skipped.
 */
#include "menus/level_selection_button.hpp"

#include "mission/level_stars.hpp"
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

std::string LevelSelectionButton::StarsLabel(int stars) {
    // Zero or fewer stars give an empty text, not a row of hollow stars; PickedLabel in the
    // screen's handler relies on this to leave the stars out.
    return stars <= 0 ? std::string() : LevelStars::Row(stars);
}

void LevelSelectionButton::ShowStars(int stars) {
    if (Text* label = StarsText.Get()) {
        // The empty text is written too, so stars shown earlier are cleared.
        label->SetText(StarsLabel(stars));
    }
}

void LevelSelectionButton::ShowPicked(bool picked) {
    if (GameObject* mark = PickedMark.Get()) {
        mark->SetActive(picked);
    }
}

// Leaves the stars and the picked mark alone; those change only through ShowStars and ShowPicked.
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
    if (GameObject* padlock = LockIcon.Get()) {
        // The padlock is the inverse of the other parts: it is active when open is false.
        padlock->SetActive(!open);
    }
}

LOCKHAUL_COMPONENT(LevelSelectionButton, field("LockText", &LevelSelectionButton::LockText),
                   field("StarsText", &LevelSelectionButton::StarsText),
                   field("LockIcon", &LevelSelectionButton::LockIcon),
                   field("PickedMark", &LevelSelectionButton::PickedMark),
                   operation("LockButton", &LevelSelectionButton::LockButton),
                   operation("UnlockButton", &LevelSelectionButton::UnlockButton),
                   operation("ShowPicked", &LevelSelectionButton::ShowPicked));

}  // namespace lockhaul
