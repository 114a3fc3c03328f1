#include "driving/steering_wheel_turn.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/transform.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_camera.hpp"

namespace lockhaul {

float SteeringWheelTurn::TurnFor(float steerAngle, float maxSteerAngle, float fullLockDegrees) {
    if (!std::isfinite(steerAngle) || !std::isfinite(maxSteerAngle) || maxSteerAngle <= 0 ||
        !std::isfinite(fullLockDegrees)) {
        return 0;
    }
    return std::clamp(steerAngle / maxSteerAngle, -1.0f, 1.0f) * fullLockDegrees;
}

void SteeringWheelTurn::Start() {
    vehicle_ = gameObject().GetComponentInParent<Vehicle>();
}

bool SteeringWheelTurn::HiddenFromTheCamera(const Vehicle& vehicle) {
    const VehicleCamera* camera = Engine::Current().FindObjectOfType<VehicleCamera>();
    return camera && camera->vehicle.Get() == &vehicle && camera->view != VehicleCamera::Cab;
}

void SteeringWheelTurn::LateUpdate() {
    const Vehicle* vehicle = vehicle_.Get();
    // The cab's glass is not see-through: followed from outside, the wheel holds still, staying
    // merged with the cab instead of being drawn on its own. It catches up when the cab view
    // comes, before that frame is drawn.
    if (!vehicle || HiddenFromTheCamera(*vehicle)) {
        return;
    }
    const float turn = TurnFor(vehicle->steerAngle(), vehicle->maxSteerAngle, fullLockDegrees);
    // Left alone while the steering holds still, so the wheel stays merged with the cab.
    if (turn == shown_) {
        return;
    }
    shown_ = turn;
    // Seen from the driver's seat, looking along +Z, clockwise takes the top towards +X: a
    // negative turn about +Z.
    transform().SetLocalRotation(glm::angleAxis(glm::radians(-turn), Vec3(0, 0, 1)));
}

LOCKHAUL_COMPONENT(SteeringWheelTurn,
                   field("fullLockDegrees", &SteeringWheelTurn::fullLockDegrees));

}  // namespace lockhaul
