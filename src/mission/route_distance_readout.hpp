#pragma once

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class Text;

/// The HUD's distance to go: along the ground from the player's vehicle through the remaining
/// checkpoints to the parking zone, in steps of 10 m ("340 m") and of 0.1 km from 1 km on
/// ("1.2 km"). The text changes only when the shown figure does.
class RouteDistanceReadout : public Component {
public:
    Ref<Text> distanceText;

    void Update() override;

    /// The shown text for `metres` to go, and the step it is rounded to (for change tests).
    static std::string Format(float metres);
    static int ShownStep(float metres);

private:
    int shownStep_ = -1;
};

}  // namespace lockhaul
