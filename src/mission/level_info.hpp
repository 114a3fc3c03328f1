#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class Material;
class MeshRenderer;
class Prefab;
class Transform;

/// One level of the gameplay scene's level table, filled in the scene file.
struct LevelInfo {
    Ref<Transform> playerPosition;  // start point: its world position and rotation
    float levelTime = 0;            // time limit in sixtieths of a second (3 minutes = 10800)
    Ref<GameObject> levelVehicle;
    std::shared_ptr<Prefab> levelObject;  // the level's content, created once at set-up
    std::shared_ptr<Material> levelVehicleMainMaterial;
    Ref<MeshRenderer> levelVehicleMainRenderer;
    std::shared_ptr<Material> levelVehicleContainerMaterial;  // carried, read by nothing
    std::string ObjectiveText;
    std::vector<Ref<MeshRenderer>> levelVehicleContainerRenderer;  // carried, read by nothing
    std::vector<Ref<GameObject>> ObjectstoEnable;
};

}  // namespace lockhaul
