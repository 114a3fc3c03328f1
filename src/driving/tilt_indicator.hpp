#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class DrivingControls;
class GameObject;
class RectTransform;

/// A small gauge of the steering in tilt mode: `panel` shows only while tilt steers, and its
/// `knob` slides from the middle towards the side the device leans to, `travel` layout units at
/// full lock.
class TiltIndicator : public Component {
public:
    Ref<DrivingControls> controls;
    Ref<GameObject> panel;
    Ref<RectTransform> knob;
    float travel = 110;

    void Update() override;
};

}  // namespace lockhaul
