#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

/// The "Ghost" switch of a settings panel (the main menu's and the pause menu's): two faces, on
/// and off, of which the one for the stored setting shows. A press stores the choice and applies
/// it to the ghost of the running mission at once.
class GhostToggle : public Component {
public:
    Ref<GameObject> ghostOnBtn;
    Ref<GameObject> ghostOffBtn;

    /// Shows the face of the stored setting each time the panel opens.
    void OnEnable() override;
    /// Click, store the choice (shown or hidden ghost), then show its face.
    void GhostButtonPressed(bool GhostStatus);

private:
    void ShowFace(bool on);
};

}  // namespace lockhaul
