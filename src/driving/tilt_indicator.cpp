/*
 * Polls the tilt setting and the steering input on each update, so a change of steering mode shows
 * without any notification. The panel follows the setting alone, while the knob also needs its two
 * references.
 */
#include "driving/tilt_indicator.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/vehicle/driving_controls.hpp"
#include "platform/vehicle/vehicle_settings.hpp"

namespace lockhaul {

void TiltIndicator::Update() {
    const bool tilt = VehicleSettings::Global().useTiltSteering;
    GameObject* shown = panel.Get();
    if (shown) {
        shown->SetActive(tilt);
    }
    const DrivingControls* steering = controls.Get();
    RectTransform* slider = knob.Get();
    // Tested after the panel is switched, so turning tilt off still hides it; the knob then keeps
    // its last position.
    if (!tilt || !steering || !slider) {
        return;
    }
    // With travel 110, a steer of -0.5 puts the knob at x = -55.
    slider->anchoredPosition.x = steering->Read().steer * travel;
}

LOCKHAUL_COMPONENT(TiltIndicator, field("controls", &TiltIndicator::controls),
                   field("panel", &TiltIndicator::panel), field("knob", &TiltIndicator::knob),
                   field("travel", &TiltIndicator::travel));

}  // namespace lockhaul
