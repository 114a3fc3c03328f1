#pragma once

#include <vector>

#include "platform/engine/ref.hpp"
#include "world/careful_driver.hpp"

namespace lockhaul {
class GameObject;
class Vehicle;
}  // namespace lockhaul

namespace lockhaul::testing {

/// Reads from the running Gameplay scene what its screen shows a player: the vehicle followed
/// by the camera and how fast it goes, the shown checkpoint, the bay and the gates on the map,
/// the cars and walkers nearby and the crates on the bed.
class CarefulDriverView {
public:
    /// The view from `vehicle`, the level's vehicle of the loaded scene.
    explicit CarefulDriverView(GameObject& vehicle);

    /// What shows now.
    DriverView Look() const;

private:
    Ref<GameObject> vehicle_;
    Ref<Vehicle> driven_;
    std::vector<Ref<GameObject>> crates_;
};

}  // namespace lockhaul::testing
