#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/math.hpp"

namespace lockhaul {

class UiSystem;

/// Base of the widgets a tap acts on (Button, Toggle, InputField): the interactable flag, the
/// tint of each state, and the pressed and hovered state the UI system keeps from the pointers.
/// A press that lands on a widget's child (its label, its icon) reaches the widget.
class Selectable : public Component {
public:
    bool interactable = true;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};

    /// Whether a tap reaches it now: interactable, the component enabled, the object active in
    /// the hierarchy.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    /// Whether a pointer that went down on it is held over it now.
    bool pressed() const { return pressed_; }
    /// Whether a held pointer is over it now.
    bool hovered() const { return hovered_; }
    /// The tint of the current state, multiplied into the colour of the image on the same object:
    /// disabled, else pressed, else normal.
    Color tintColor() const;

    /// What a player's tap does; nothing when it is not interactable.
    virtual void Press() = 0;

private:
    friend class UiSystem;
    bool pressed_ = false;
    bool hovered_ = false;
};

}  // namespace lockhaul
