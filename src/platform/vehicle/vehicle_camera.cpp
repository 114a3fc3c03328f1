/*
 * Places the camera around a vehicle after the frame's updates, in one of three views. Start,
 * LateUpdate and ChangeView all go through Place, which finds a vehicle if it has none in use and
 * then sets position and rotation. The placed_ flag links the calls: it is cleared while there is
 * no vehicle, so the next one found is jumped to and not glided to.
 */
#include "platform/vehicle/vehicle_camera.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/time.hpp"
#include "platform/engine/transform.hpp"
#include "platform/vehicle/vehicle.hpp"

namespace lockhaul {
namespace {

// The vehicle's forward flattened onto the ground, so the chase view does not pitch with it.
Vec3 FlatForward(const Transform& target) {
    Vec3 forward = target.forward();
    forward.y = 0;
    const float length = glm::length(forward);
    // A target pointing straight up or down has no ground direction to normalize, so +z stands in
    // and the division by zero is avoided.
    return length > 1e-4f ? forward / length : Vec3(0, 0, 1);
}

}  // namespace

void VehicleCamera::Start() {
    Place(true);
}

void VehicleCamera::LateUpdate() {
    Place(!placed_);
}

void VehicleCamera::ChangeView() {
    onChangeView.Invoke();
    // The view is read after the event, so a handler's change to it counts. An out-of-range value
    // is taken as chase first: 7 becomes 0, and the next view is 1.
    const int current = view >= 0 && view < ViewCount ? view : Chase;
    view = (current + 1) % ViewCount;
    // Snapping keeps the chase view from sliding in from the previous view's position.
    Place(true);
}

void VehicleCamera::Place(bool snap) {
    if (!vehicle || !vehicle->isActiveAndEnabled()) {
        vehicle = Engine::Current().FindObjectOfType<Vehicle>();
    }
    Vehicle* followed = vehicle.Get();
    if (!followed) {
        placed_ = false;
        return;
    }
    const Transform& target = followed->transform();
    Transform& self = transform();
    const Vec3 origin = target.position();
    const Vec3 back = -FlatForward(target);
    switch (view) {
        case Cab:
            self.SetPosition(target.TransformPoint(followed->cabView));
            self.SetRotation(target.rotation());
            break;
        case High:
            self.SetPosition(origin + back * highDistance + Vec3(0, highHeight, 0));
            self.LookAt(origin);
            break;
        default: {
            const Vec3 wanted = origin + back * chaseDistance + Vec3(0, chaseHeight, 0);
            const float dt = std::max(Time::deltaTime(), 0.0f);
            // The exponential makes the lag independent of the frame rate: at sharpness 5, a 0.1 s
            // frame closes about 39% of the gap, and two 0.05 s frames close the same. A zero dt
            // leaves the camera where it is.
            const float blend = snap ? 1.0f : 1.0f - std::exp(-std::max(chaseSharpness, 0.0f) * dt);
            self.SetPosition(self.position() + (wanted - self.position()) * blend);
            // The aim is not smoothed, so the vehicle stays centred while the position lags.
            self.LookAt(origin + Vec3(0, chaseLookHeight, 0));
            break;
        }
    }
    placed_ = true;
}

LOCKHAUL_COMPONENT(VehicleCamera, field("vehicle", &VehicleCamera::vehicle),
                   field("view", &VehicleCamera::view),
                   field("onChangeView", &VehicleCamera::onChangeView),
                   field("chaseDistance", &VehicleCamera::chaseDistance),
                   field("chaseHeight", &VehicleCamera::chaseHeight),
                   field("chaseLookHeight", &VehicleCamera::chaseLookHeight),
                   field("chaseSharpness", &VehicleCamera::chaseSharpness),
                   field("highHeight", &VehicleCamera::highHeight),
                   field("highDistance", &VehicleCamera::highDistance),
                   operation("ChangeView", &VehicleCamera::ChangeView));

}  // namespace lockhaul
