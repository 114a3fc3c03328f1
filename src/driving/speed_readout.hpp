#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Text;

/// The HUD's speedometer: the player's vehicle's speed in whole km/h, forwards or backwards.
/// The text changes only when the shown figure does.
class SpeedReadout : public Component {
public:
    Ref<Text> speedText;

    void Update() override;

    /// Whole km/h shown for a speed of `metresPerSecond` (either direction).
    static int KilometresPerHour(float metresPerSecond);

private:
    int shown_ = -1;
};

}  // namespace lockhaul
