/*
 * Turns an object a little on each late update, scaled by frame time so that the rate does not
 * depend on the frame rate.
 */
#include "driving/tyre_spin.hpp"

#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"
#include "platform/engine/transform.hpp"

namespace lockhaul {

void TyreSpin::LateUpdate() {
    // With speed 50 and axes (1, 0, 0), a frame of 0.02 s adds 1 degree about x; the default axes
    // of 0 add nothing.
    transform().Rotate(Vec3(x, y, z) * speed * Time::deltaTime());
}

LOCKHAUL_COMPONENT(TyreSpin, field("speed", &TyreSpin::speed), field("x", &TyreSpin::x),
                   field("y", &TyreSpin::y), field("z", &TyreSpin::z));

}  // namespace lockhaul
