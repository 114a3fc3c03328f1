/*
 * Polls the player's vehicle every frame and writes its rounded speed to the text, showing 0 when
 * there is no player or vehicle.
 */
#include "driving/speed_readout.hpp"

#include <cmath>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/text.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace lockhaul {

int SpeedReadout::KilometresPerHour(float metresPerSecond) {
    // Rounding NaN or infinity to an integer has no defined result.
    if (!std::isfinite(metresPerSecond)) {
        return 0;
    }
    return static_cast<int>(std::lround(std::abs(metresPerSecond) * 3.6f));
}

void SpeedReadout::Update() {
    Text* text = speedText.Get();
    GameObject* player = Engine::Current().FindWithTag("Player");
    const Vehicle* vehicle = player ? player->GetComponent<Vehicle>() : nullptr;
    if (!text) {
        return;
    }
    const int speed = vehicle ? KilometresPerHour(vehicle->forwardSpeed()) : 0;
    // The initial -1 matches no real speed, so the first frame writes even a 0.
    if (speed != shown_) {
        shown_ = speed;
        text->SetText(std::to_string(speed));
    }
}

LOCKHAUL_COMPONENT(SpeedReadout, field("speedText", &SpeedReadout::speedText));

}  // namespace lockhaul
