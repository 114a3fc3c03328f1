/*
 * Builds a snapshot of the scene for the careful driver to decide on. The constructor gathers the
 * crates once, and each call of Look() then reads the vehicle's pose first, because the distance
 * tests for cars, walkers and crates measure from the position stored there. Nothing is kept
 * between calls apart from the references, so a snapshot goes stale as soon as the engine steps a
 * frame.
 */
#include "world/careful_driver_view.hpp"

#include "mission/barrier_controller.hpp"
#include "mission/inactive_on_collision_with_ground.hpp"
#include "mission/parking_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "world/pedestrian.hpp"
#include "world/traffic_car.hpp"

namespace lockhaul::testing {
namespace {

constexpr const char* kShownCheckpointTag = "CarArrowTarget";
// Cars and walkers this close are in sight, metres.
constexpr float kSightMetres = 60.0f;
// A crate this close to the vehicle rides on it, metres.
constexpr float kAboardMetres = 8.0f;

}  // namespace

// The crates are searched for only here, so one created after construction never counts as cargo.
// Build the view once the level's scene is loaded.
CarefulDriverView::CarefulDriverView(GameObject& vehicle)
    : vehicle_(&vehicle), driven_(vehicle.GetComponent<Vehicle>()) {
    for (GameObject* root : Engine::Current().Roots()) {
        for (auto* crate : root->GetComponentsInChildren<InactiveOnCollisionWithGround>(true)) {
            crates_.emplace_back(&crate->gameObject());
        }
    }
}

// With the vehicle gone it returns a default view, which has no movers, gates or cargo.
DriverView CarefulDriverView::Look() const {
    DriverView view;
    GameObject* vehicle = vehicle_.Get();
    if (!vehicle) {
        return view;
    }
    Engine& engine = Engine::Current();
    const Transform& pose = vehicle->transform();
    view.position = pose.position();
    view.forward = pose.forward();
    view.right = pose.right();
    if (Vehicle* driven = driven_.Get()) {
        view.speed = driven->forwardSpeed();
    }
    if (GameObject* checkpoint = engine.FindWithTag(kShownCheckpointTag)) {
        view.checkpointShown = true;
        view.checkpoint = checkpoint->transform().position();
    }
    if (ParkingHandler* bay = engine.FindObjectOfType<ParkingHandler>()) {
        view.destination = bay->transform().position();
    }
    for (BarrierController* gate : engine.FindObjectsOfType<BarrierController>()) {
        view.gates.push_back(gate->transform().position());
    }
    // Captures the view by reference, so view.position must be filled in before the first call.
    // The limit is strict: something at exactly 60 m is out of sight.
    auto inSight = [&](const Vec3& at) { return glm::distance(at, view.position) < kSightMetres; };
    for (TrafficCar* car : engine.FindObjectsOfType<TrafficCar>()) {
        if (inSight(car->transform().position())) {
            view.movers.push_back(car->transform().position());
        }
    }
    for (Pedestrian* walker : engine.FindObjectsOfType<Pedestrian>()) {
        if (inSight(walker->transform().position())) {
            view.movers.push_back(walker->transform().position());
        }
    }
    // One crate is enough to set the flag. A destroyed or deactivated crate is skipped, so cargo
    // that was lost near the vehicle does not keep the driver at its cargo speed.
    for (const Ref<GameObject>& crate : crates_) {
        GameObject* piece = crate.Get();
        if (piece && piece->activeSelf() &&
            glm::distance(piece->transform().position(), view.position) < kAboardMetres) {
            view.cargoAboard = true;
        }
    }
    return view;
}

}  // namespace lockhaul::testing
