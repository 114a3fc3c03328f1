/*
 * Picks a widget's tint, letting the interactable flag outrank a press.
 */
#include "platform/ui/selectable.hpp"

namespace lockhaul {

Color Selectable::tintColor() const {
    if (!interactable) {
        return disabledColor;
    }
    return pressed_ ? pressedColor : normalColor;
}

}  // namespace lockhaul
