#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

/// Fills the county's routes with traffic: `cars` cars spread evenly over the lane loops and
/// `pedestrians` walkers over the walkways, each a kinematic body (the same box whatever it looks
/// like) carrying a model: a car one of `carModels` in a paint of its own, a walker `walkerModel`
/// in its own shirt and skin.
/// Density is data per level: the spawner that starts last (the county's, then a level's) owns
/// the population and clears the ones made before it.
class TrafficSpawner : public Component {
public:
    /// Cars wanted (fewer when the lanes are too short to hold them with room between).
    int cars = 12;
    /// Pedestrians wanted.
    int pedestrians = 16;
    /// Picks the colours and the car kinds, the same every run.
    int seed = 9;
    /// The templates the cars are drawn as (assets/prefabs), one picked per car; the piece named
    /// "Paint" takes the car's colour. None: bodies only, drawn with nothing.
    std::vector<std::string> carModels{"traffic_saloon", "traffic_estate", "traffic_pickup",
                                       "traffic_van"};
    /// The template the walkers are drawn as; its pieces "Shirt" and "Skin" take the walker's.
    /// Empty: bodies only.
    std::string walkerModel = "traffic_walker";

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
