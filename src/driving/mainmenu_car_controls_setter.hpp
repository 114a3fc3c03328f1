#pragma once

#include "platform/engine/component.hpp"

namespace lockhaul {

/// The main menu's control-mode chooser: stores the picked mode for the next mission.
class MainmenuCarControlsSetter : public Component {
public:
    /// Plays the click, then stores `ControlValue` under "CarControls" as it is.
    void SetCarControlsPref(int ControlValue);
};

}  // namespace lockhaul
