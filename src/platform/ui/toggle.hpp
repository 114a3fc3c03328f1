#pragma once

#include "platform/engine/event.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "platform/ui/selectable.hpp"

namespace lockhaul {

/// An on/off switch: a tap flips it. `graphic` (the check mark) is shown while it is on.
class Toggle : public Selectable {
public:
    Ref<GameObject> graphic;
    /// Runs with the new state (a bool) each time the state changes.
    Event onValueChanged;

    bool isOn() const { return isOn_; }
    /// Sets the state; `onValueChanged` runs only when it changes.
    void SetIsOn(bool on);
    /// Sets the state without running `onValueChanged` (scene files, restoring a setting).
    void SetIsOnWithoutNotify(bool on);
    /// Flips the state when the toggle is interactable.
    void Press() override;

    void Awake() override;

private:
    void ShowGraphic();
    bool isOn_ = false;
};

}  // namespace lockhaul
