/*
 * Turns a control-mode number into the two steering flags of the global VehicleSettings. Start
 * applies the number stored in Prefs, and ChangeControls steps currentControl_ to the next mode;
 * both go through CarControlsSetterFunction, which picks one of three setters. The tilt setter
 * also runs TiltHintStep, which shows a hint once and has it removed by a delayed DestroyTilt.
 */
#include "driving/car_controls.hpp"

#include "core/game_constants.hpp"
#include "driving/button_click_sound.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/store/prefs.hpp"
#include "platform/vehicle/vehicle_settings.hpp"

namespace lockhaul {

void CarControls::Awake() {
    Instance = this;
}

void CarControls::Start() {
    // Without a stored number the mode is 1, touch buttons.
    currentControl_ = Prefs::GetInt(GameConstants::CarControls, 1);
    CarControlsSetterFunction(currentControl_);
}

void CarControls::CarControlsSetterFunction(int ControlsSet) {
    if (ControlsSet == 3) {
        SetAccelerometerControls();
    } else if (ControlsSet == 2) {
        SetSteeringControls();
    } else {
        SetSimpleButtonsControls();
    }
}

void CarControls::SetSimpleButtonsControls() {
    VehicleSettings& settings = VehicleSettings::Global();
    // Each setter writes both flags, since the one left by the previous mode would otherwise stay
    // on.
    settings.useSteeringWheel = false;
    settings.useTiltSteering = false;
}

void CarControls::SetSteeringControls() {
    VehicleSettings& settings = VehicleSettings::Global();
    settings.useSteeringWheel = true;
    settings.useTiltSteering = false;
}

void CarControls::SetAccelerometerControls() {
    VehicleSettings& settings = VehicleSettings::Global();
    settings.useTiltSteering = true;
    settings.useSteeringWheel = false;
    // Runs at every switch to tilt; the stored flag decides whether the hint shows.
    TiltHintStep();
}

void CarControls::TiltHintStep() {
    if (Prefs::GetInt("isFirstTime", 0) != 0) {
        return;
    }
    // Marked before showing, so the hint never comes back on this installation.
    Prefs::SetInt("isFirstTime", 1);
    if (GameObject* hint = tiltHelpObject.Get()) {
        hint->SetActive(true);
    }
    // The name matches the DestroyTilt operation registered below.
    Invoke("DestroyTilt", 3.0f);
}

void CarControls::DestroyTilt() {
    if (GameObject* hint = tiltHelpObject.Get()) {
        Destroy(hint);
    }
}

void CarControls::ChangeControls() {
    ButtonClickSound::Play(*this);
    // The stored value may be out of range; anything but 2 and 3 counts as touch buttons.
    const int next = currentControl_ == 2 ? 3 : currentControl_ == 3 ? 1 : 2;
    // The step is kept in this field, not in Prefs, so the next Start goes back to the stored
    // mode. From a stored 7, which counts as touch buttons, repeated calls give 2, 3, 1.
    currentControl_ = next;
    CarControlsSetterFunction(next);
}

struct CarControlsFields {
    static constexpr auto currentControl = &CarControls::currentControl_;
};

LOCKHAUL_COMPONENT(CarControls, field("tiltHelpObject", &CarControls::tiltHelpObject),
                   field("currentControl", CarControlsFields::currentControl),
                   operation("CarControlsSetterFunction", &CarControls::CarControlsSetterFunction),
                   operation("SetSimpleButtonsControls", &CarControls::SetSimpleButtonsControls),
                   operation("SetSteeringControls", &CarControls::SetSteeringControls),
                   operation("SetAccelerometerControls", &CarControls::SetAccelerometerControls),
                   operation("DestroyTilt", &CarControls::DestroyTilt),
                   operation("ChangeControls", &CarControls::ChangeControls),
                   instance(&CarControls::Instance));

}  // namespace lockhaul
