/*
 * Registers the fields of LevelInfo under their names, and holds no logic of its own.
 */
#include "mission/level_info.hpp"

#include "platform/engine/prefab.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace lockhaul {

// Every member of the struct is listed, so a new one needs its own entry to be known by name.
// Prefab, Transform, Material and MeshRenderer are only forward-declared in the header, and the
// includes above supply their definitions.
LOCKHAUL_RECORD(LevelInfo, field("playerPosition", &LevelInfo::playerPosition),
                field("levelTime", &LevelInfo::levelTime),
                field("levelVehicle", &LevelInfo::levelVehicle),
                field("levelObject", &LevelInfo::levelObject),
                field("levelVehicleMainMaterial", &LevelInfo::levelVehicleMainMaterial),
                field("levelVehicleMainRenderer", &LevelInfo::levelVehicleMainRenderer),
                field("levelVehicleContainerMaterial", &LevelInfo::levelVehicleContainerMaterial),
                field("ObjectiveText", &LevelInfo::ObjectiveText),
                field("levelVehicleContainerRenderer", &LevelInfo::levelVehicleContainerRenderer),
                field("ObjectstoEnable", &LevelInfo::ObjectstoEnable));

}  // namespace lockhaul
