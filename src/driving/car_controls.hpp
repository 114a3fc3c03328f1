#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;

/// The gameplay scene's control-mode switcher: applies the mode stored by the main menu when
/// the scene starts, switches to the next mode from the driving screen's button, and shows the
/// tilt hint the first time tilt steering is applied on this installation.
class CarControls : public Component {
public:
    static inline Ref<CarControls> Instance;

    Ref<GameObject> tiltHelpObject;

    void Awake() override;
    void Start() override;

    /// 3 tilt, 2 steering wheel, anything else touch buttons.
    void CarControlsSetterFunction(int ControlsSet);
    void SetSimpleButtonsControls();
    void SetSteeringControls();
    void SetAccelerometerControls();
    void DestroyTilt();
    /// The driving screen's switch: touch buttons, steering wheel, tilt, touch buttons...
    void ChangeControls();

    /// The stored number of the mode in effect (the raw stored value after set-up).
    int currentControl() const { return currentControl_; }

private:
    friend struct CarControlsFields;
    void TiltHintStep();

    int currentControl_ = 0;
};

}  // namespace lockhaul
