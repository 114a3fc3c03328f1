#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "platform/vehicle/truck_control.hpp"

namespace lockhaul {

class GameObject;
class RectTransform;
class Selectable;

/// The on-screen driving controls of the vehicle package, on the driving screen. The pedals and
/// the left/right buttons act while a finger holds them (any Button or Toggle serves as the
/// widget); the steering wheel turns with a finger dragged around its centre and springs back
/// when let go; tilt reads the accelerometer. Which steering input is used, and which of the
/// steering widgets show, follows VehicleSettings, read every frame.
class DrivingControls : public Component {
public:
    Ref<Selectable> throttlePedal;
    Ref<Selectable> brakePedal;
    Ref<Selectable> handbrakeButton;
    Ref<Selectable> leftButton;
    Ref<Selectable> rightButton;
    /// Shown in touch-button mode (the left and right buttons' group); may be empty.
    Ref<GameObject> steerButtons;
    /// The steering wheel's picture, shown in steering-wheel mode; its rect is where a drag
    /// starts and its centre what the drag turns around.
    Ref<RectTransform> steeringWheel;
    /// Wheel rotation for full lock, degrees either way.
    float wheelMaxAngle = 180;
    /// How fast a released wheel returns to the centre, degrees/s.
    float wheelReturnSpeed = 400;
    /// Sideways tilt for full lock, in g (about 30 degrees at 0.5).
    float tiltForFullLock = 0.5f;
    /// Tilt below this, in g, steers nothing.
    float tiltDeadZone = 0.05f;

    void Update() override;

    /// This frame's inputs from the widgets (or the tilt), nothing while hidden.
    TruckControl Read() const;
    /// The steering wheel's rotation, degrees (positive clockwise).
    float wheelAngle() const { return wheelAngle_; }

private:
    void ShowByMode();
    void TurnWheel();

    float wheelAngle_ = 0;
    int dragPointer_ = -1;
    float dragLastAngle_ = 0;
    TruckControl current_;
};

}  // namespace lockhaul
