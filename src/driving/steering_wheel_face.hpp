#pragma once

#include <memory>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class DrivingControls;
class Sprite;

/// Shows the on-screen steering wheel turned as far as the driving controls turned it. Pictures
/// do not rotate on the screen, so the wheel is drawn once per step of a full turn (`frames`,
/// the first upright, then clockwise) and the nearest one is shown on the image of this object.
class SteeringWheelFace : public Component {
public:
    Ref<DrivingControls> controls;
    std::vector<std::shared_ptr<Sprite>> frames;

    void Update() override;

    /// The frame of `count` (evenly spaced over a full turn, clockwise from upright) nearest to
    /// a wheel turned `degrees` clockwise; 0 without frames or for an angle that is not finite.
    static int FrameFor(float degrees, int count);
};

}  // namespace lockhaul
