#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

/// Fills the county's routes with traffic: `cars` cars spread evenly over the lane loops and
/// `pedestrians` walkers over the walkways, each a simple low-poly model with a kinematic body.
/// Density is data per level: the spawner that starts last (the county's, then a level's) owns
/// the population and clears the ones made before it.
class TrafficSpawner : public Component {
public:
    /// Cars wanted (fewer when the lanes are too short to hold them with room between).
    int cars = 12;
    /// Pedestrians wanted.
    int pedestrians = 16;
    /// Picks the colours, the same every run.
    int seed = 9;

    void Start() override;
    void OnDestroy() override;

    /// Clears this spawner's population and makes a new one on the routes now active.
    void Spawn();
    /// Removes the traffic this spawner made.
    void Clear();
    /// Cars and pedestrians made by the last Spawn.
    int spawnedCars() const { return spawnedCars_; }
    int spawnedPedestrians() const { return spawnedPedestrians_; }

private:
    Ref<GameObject> population_;
    int spawnedCars_ = 0;
    int spawnedPedestrians_ = 0;
};

}  // namespace lockhaul
