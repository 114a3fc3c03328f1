/*
 * Turns held widgets, a dragged steering wheel or the device's tilt into one TruckControl per
 * frame. Update first shows the widgets of the steering mode in use, then moves the wheel, and
 * only then reads the pedals and the chosen steering source into current_. Read hands that stored
 * control to the vehicle. The wheel's angle and its drag live on between frames, so TurnWheel runs
 * in every mode and lets a hidden wheel ease back to the centre.
 */
#include "platform/vehicle/driving_controls.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"
#include "platform/engine/transform.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/vehicle/vehicle_settings.hpp"

namespace lockhaul {
namespace {

// An empty reference or a widget that is not interactable counts as released, so disabling a pedal
// lets go of it even under a finger.
bool Held(const Ref<Selectable>& widget) {
    const Selectable* s = widget.Get();
    return s && s->IsInteractable() && s->pressed();
}

// Runs every frame, so SetActive is called only when the object's own state differs from the asked
// one.
void Show(GameObject* object, bool shown) {
    if (object && object->activeSelf() != shown) {
        object->SetActive(shown);
    }
}

// Clockwise angle of `point` around `center` on the screen, degrees (0 straight up).
float ScreenAngle(Vec2 center, Vec2 point) {
    return glm::degrees(std::atan2(point.x - center.x, center.y - point.y));
}

float Finite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

void DrivingControls::Update() {
    ShowByMode();
    TurnWheel();
    const VehicleSettings& settings = VehicleSettings::Global();
    TruckControl next;
    next.throttle = Held(throttlePedal) ? 1.0f : 0.0f;
    next.brake = Held(brakePedal) ? 1.0f : 0.0f;
    next.handbrake = Held(handbrakeButton);
    if (settings.useTiltSteering) {
        const float sideways = Input::acceleration().x;
        const float deadZone = std::max(Finite(tiltDeadZone, 0), 0.0f);
        // Full lock stays at least 0.01 above the dead zone, which keeps the divisor below
        // positive whatever the fields hold.
        const float full = std::max(Finite(tiltForFullLock, 0.5f), deadZone + 0.01f);
        // Steering starts from 0 at the edge of the dead zone instead of jumping. With 0.05 and
        // 0.5, a tilt of 0.275 gives 0.225 / 0.45 = 0.5.
        const float beyond = std::max(std::abs(sideways) - deadZone, 0.0f) / (full - deadZone);
        next.steer = std::copysign(std::min(beyond, 1.0f), sideways);
    } else if (settings.useSteeringWheel) {
        next.steer = wheelAngle_ / std::max(Finite(wheelMaxAngle, 180), 1.0f);
    } else {
        // Holding both buttons cancels out to 0.
        next.steer = (Held(rightButton) ? 1.0f : 0.0f) - (Held(leftButton) ? 1.0f : 0.0f);
    }
    // Clamping also turns a reading that is not a number into 0 before anyone sees it.
    current_ = next.Clamped();
}

// A hidden or disabled component no longer updates, so a neutral control is returned instead of
// the last one stored.
TruckControl DrivingControls::Read() const {
    return isActiveAndEnabled() ? current_ : TruckControl{};
}

void DrivingControls::ShowByMode() {
    const VehicleSettings& settings = VehicleSettings::Global();
    // Tilt wins when both settings are on, in step with the order of the branches in Update.
    const bool wheelMode = settings.useSteeringWheel && !settings.useTiltSteering;
    const bool buttonMode = !settings.useSteeringWheel && !settings.useTiltSteering;
    Show(steerButtons.Get(), buttonMode);
    // Without a group object the two buttons are switched one by one; with one, their own active
    // state is left alone.
    if (!steerButtons) {
        Show(leftButton ? &leftButton->gameObject() : nullptr, buttonMode);
        Show(rightButton ? &rightButton->gameObject() : nullptr, buttonMode);
    }
    Show(steeringWheel ? &steeringWheel->gameObject() : nullptr, wheelMode);
}

void DrivingControls::TurnWheel() {
    RectTransform* wheel = steeringWheel.Get();
    const float maxAngle = std::max(Finite(wheelMaxAngle, 180), 1.0f);
    const bool usable = wheel && wheel->gameObject().activeInHierarchy();
    bool dragging = false;
    if (usable) {
        const UiRect rect = wheel->screenRect();
        for (const Pointer& pointer : Input::pointers()) {
            // Only a press that starts inside the wheel's rect begins a drag, and only while no
            // other pointer has it. Taking the angle at the press makes the first delta 0, so the
            // wheel does not jump to the finger.
            if (dragPointer_ < 0 && pointer.down && rect.Contains(pointer.position)) {
                dragPointer_ = pointer.id;
                dragLastAngle_ = ScreenAngle(rect.center(), pointer.position);
            }
            if (pointer.id != dragPointer_ || !pointer.held) {
                continue;
            }
            const float angle = ScreenAngle(rect.center(), pointer.position);
            float delta = angle - dragLastAngle_;
            // Crossing straight down jumps by a full turn.
            if (delta > 180) {
                // Going from 170 to -175 gives -345, which becomes the 15 degrees really turned.
                delta -= 360;
            } else if (delta < -180) {
                delta += 360;
            }
            wheelAngle_ = std::clamp(wheelAngle_ + delta, -maxAngle, maxAngle);
            // Stored even when the wheel is at its lock, so dragging back turns it at once instead
            // of first undoing the excess.
            dragLastAngle_ = angle;
            dragging = true;
        }
    }
    // The drag ends when its pointer is lifted or gone, or when the wheel is hidden.
    if (!dragging) {
        dragPointer_ = -1;
        const float step = std::max(Finite(wheelReturnSpeed, 400), 0.0f) * Time::deltaTime();
        // The clamp stops exactly at the centre: with a step of 8, an angle of 100 becomes 92 and
        // an angle of 5 becomes 0.
        wheelAngle_ += std::clamp(-wheelAngle_, -step, step);
    }
    if (wheel) {
        wheel->transform().SetLocalEulerAngles(Vec3(0, 0, -wheelAngle_));
    }
}

LOCKHAUL_COMPONENT(DrivingControls, field("throttlePedal", &DrivingControls::throttlePedal),
                   field("brakePedal", &DrivingControls::brakePedal),
                   field("handbrakeButton", &DrivingControls::handbrakeButton),
                   field("leftButton", &DrivingControls::leftButton),
                   field("rightButton", &DrivingControls::rightButton),
                   field("steerButtons", &DrivingControls::steerButtons),
                   field("steeringWheel", &DrivingControls::steeringWheel),
                   field("wheelMaxAngle", &DrivingControls::wheelMaxAngle),
                   field("tiltForFullLock", &DrivingControls::tiltForFullLock),
                   field("tiltDeadZone", &DrivingControls::tiltDeadZone),
                   field("wheelReturnSpeed", &DrivingControls::wheelReturnSpeed));

}  // namespace lockhaul
