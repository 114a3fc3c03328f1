/*
 * Picks the picture nearest to the controls' wheel angle each frame and sets it as the image's
 * override sprite.
 */
#include "driving/steering_wheel_face.hpp"

#include <cmath>

#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/vehicle/driving_controls.hpp"

namespace lockhaul {

int SteeringWheelFace::FrameFor(float degrees, int count) {
    if (count <= 0 || !std::isfinite(degrees)) {
        return 0;
    }
    const float step = 360.0f / count;
    const long nearest = std::lround(degrees / step);
    // The remainder keeps the sign of a negative angle, so count is added before wrapping again.
    // With 36 frames, -14 degrees rounds to step -1 and gives frame 35; 356 rounds to 36 and gives
    // 0.
    const long wrapped = ((nearest % count) + count) % count;
    return static_cast<int>(wrapped);
}

void SteeringWheelFace::Update() {
    const DrivingControls* wheel = controls.Get();
    Image* image = gameObject().GetComponent<Image>();
    if (!wheel || !image || frames.empty()) {
        return;
    }
    const int frame = FrameFor(wheel->wheelAngle(), static_cast<int>(frames.size()));
    if (image->overrideSprite != frames[frame]) {
        image->overrideSprite = frames[frame];
    }
}

LOCKHAUL_COMPONENT(SteeringWheelFace, field("controls", &SteeringWheelFace::controls),
                   field("frames", &SteeringWheelFace::frames));

}  // namespace lockhaul
