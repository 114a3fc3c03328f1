/*
 * Steers and paces a vehicle towards a goal by writing a fresh control into it on each Update.
 * Enabling it turns the vehicle's player input off, so that the two do not both fill the control.
 * Update settles on a goal, measures it in the object's own axes, and turns the heading error into
 * steering and a wanted speed.
 */
#include "platform/vehicle/vehicle_autopilot.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/transform.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace lockhaul {

Vehicle* VehicleAutopilot::Driven() {
    return gameObject().GetComponent<Vehicle>();
}

void VehicleAutopilot::OnEnable() {
    if (Vehicle* vehicle = Driven()) {
        vehicle->playerInput = false;
    }
}

void VehicleAutopilot::OnDisable() {
    if (Vehicle* vehicle = Driven()) {
        vehicle->playerInput = true;
        // Without this reset the last throttle and steering would stay in the control.
        vehicle->control = TruckControl{};
    }
}

void VehicleAutopilot::Update() {
    Vehicle* vehicle = Driven();
    if (!vehicle) {
        return;
    }
    // A lost or hidden target is looked up again by tag, and finding none clears it. With no tag
    // set, a hidden target is still driven to.
    if ((!target || !target->gameObject().activeInHierarchy()) && !targetTag.empty()) {
        GameObject* tagged = Engine::Current().FindWithTag(targetTag);
        target = tagged ? &tagged->transform() : nullptr;
    }
    TruckControl next;
    Transform* goal = target.Get();
    if (!goal) {
        // Nowhere to go: stand still.
        vehicle->control = next;
        return;
    }
    const Vec3 local = transform().InverseTransformPoint(goal->position());
    // Height is left out, so a target on a bridge overhead counts as reached.
    const float distance = std::sqrt(local.x * local.x + local.z * local.z);
    const float speed = vehicle->forwardSpeed();
    if (distance <= arriveDistance) {
        next.brake = speed > 0.3f ? 1.0f : 0.0f;
        vehicle->control = next;
        return;
    }
    // Zero is dead ahead: a target at x 5, z 5 gives 45 degrees, beyond the default 30, so steer
    // is clamped to 1.
    const float heading = glm::degrees(std::atan2(local.x, local.z));
    next.steer = std::clamp(heading / std::max(fullLockAngle, 1.0f), -1.0f, 1.0f);
    // Slower into sharp turns, and never on towards a target behind.
    const float wanted = cruiseSpeed * std::clamp(1.0f - std::abs(heading) / 120.0f, 0.25f, 1.0f);
    // With cruiseSpeed 8 and a heading 60 degrees off, wanted is 4, so 3 m/s gives throttle 0.5.
    // Up to 1.5 m/s above wanted neither pedal is pressed, which avoids flicking between them.
    if (speed < wanted) {
        next.throttle = std::clamp((wanted - speed) / 2.0f, 0.2f, 1.0f);
    } else if (speed > wanted + 1.5f) {
        next.brake = std::clamp((speed - wanted) / 4.0f, 0.1f, 1.0f);
    }
    vehicle->control = next;
}

LOCKHAUL_COMPONENT(VehicleAutopilot, field("target", &VehicleAutopilot::target),
                   field("targetTag", &VehicleAutopilot::targetTag),
                   field("cruiseSpeed", &VehicleAutopilot::cruiseSpeed),
                   field("arriveDistance", &VehicleAutopilot::arriveDistance),
                   field("fullLockAngle", &VehicleAutopilot::fullLockAngle));

}  // namespace lockhaul
