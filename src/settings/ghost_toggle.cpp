/*
 * Keeps the two faces of the ghost switch in line with the setting held by GhostVehicle. Enabling
 * the panel only reads that setting; a press stores the new value and shows its face without
 * reading it back.
 */
#include "settings/ghost_toggle.hpp"

#include "core/sound_and_music_controller.hpp"
#include "platform/engine/registry.hpp"
#include "replay/ghost_vehicle.hpp"

namespace lockhaul {

void GhostToggle::ShowFace(bool on) {
    // Each face is optional: an unset reference is skipped and the other is still switched.
    if (GameObject* face = ghostOffBtn.Get()) {
        face->SetActive(!on);
    }
    if (GameObject* face = ghostOnBtn.Get()) {
        face->SetActive(on);
    }
}

void GhostToggle::OnEnable() {
    ShowFace(GhostVehicle::SettingOn());
}

void GhostToggle::GhostButtonPressed(bool GhostStatus) {
    SoundAndMusicController::PlayButtonClick(*this);
    GhostVehicle::StoreSetting(GhostStatus);
    ShowFace(GhostStatus);
}

LOCKHAUL_COMPONENT(GhostToggle, field("ghostOnBtn", &GhostToggle::ghostOnBtn),
                   field("ghostOffBtn", &GhostToggle::ghostOffBtn),
                   operation("GhostButtonPressed", &GhostToggle::GhostButtonPressed));

}  // namespace lockhaul
