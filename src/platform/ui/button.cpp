/*
 * Runs a button's click event when the button is interactable, and registers its fields along with
 * Press as an operation, so a press made by name passes the same check.
 */
#include "platform/ui/button.hpp"

#include "platform/engine/registry.hpp"

namespace lockhaul {

void Button::Press() {
    if (IsInteractable()) {
        onClick.Invoke();
    }
}

LOCKHAUL_COMPONENT(Button, field("interactable", &Button::interactable),
                   field("onClick", &Button::onClick), field("normalColor", &Button::normalColor),
                   field("pressedColor", &Button::pressedColor),
                   field("disabledColor", &Button::disabledColor),
                   operation("Press", &Button::Press));

}  // namespace lockhaul
