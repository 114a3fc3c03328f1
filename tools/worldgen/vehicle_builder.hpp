#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lockhaul {

/// Builds the templates of the player's vehicles (assets/prefabs/<file>.json) from their compact
/// description in assets/world/vehicles.json: a chassis (body, wheels, engine, suspension and
/// collision boxes, shared by a family's variants) and each vehicle's own parts and colours. Each
/// template is a whole drivable vehicle tagged "Player": the painted main body that passes the
/// checkpoints ("Body", tagged "VehicleBody"), the open cargo bed where the chassis has one
/// ("Bed", with low side boards and a tailgate when the chassis gives them), the model's parts, one
/// wheel model per wheel that the vehicle turns and steers, a mudguard arch over each wheel, the
/// cab's inside as the driver sees it from the cab view (dashboard, instruments, a steering wheel
/// on its column that turns with the steering, window frame), and the map camera. Shapes beyond the
/// engine's primitives (bevelled boxes, arches, the steering wheel, one-sided glass) are
/// meshes the templates name, assets/meshes/vehicle_*.obj. The same input always gives the same
/// bytes, so the committed files can be checked.
class VehicleBuilder {
public:
    struct Model {
        std::string name;    // the template's root object, e.g. "ArmyTruck"
        std::string file;    // "army_truck"
        std::string family;  // the shop family: the middle of the item's unlock key, "Truck"
        int id = 0;          // the item's number within its family
        std::string title;   // "Army Truck"
        std::string paint;   // the main body's colour, "#5b6b34"
        bool hasBed = false;
        nlohmann::json prefab;
        /// The meshes the template names: file name (no extension) and OBJ text.
        std::map<std::string, std::string> meshes;
    };

    /// Builds every vehicle. False with `error` naming the bad entry (an unknown chassis or
    /// colour, a missing field, a size that is not positive, two vehicles with one name); `out`
    /// must then not be used.
    static bool Build(const nlohmann::json& description, std::vector<Model>& out,
                      std::string& error);
    /// Reads ASSETS/world/vehicles.json and builds. False with `error` set for a missing or
    /// damaged file.
    static bool BuildFile(const std::filesystem::path& assets, std::vector<Model>& out,
                          std::string& error);
    /// The triangles drawn for the whole model, wheels included; 0 with `error` set when one
    /// of its meshes cannot be made.
    static size_t TriangleCount(const Model& model, std::string& error);
    /// The template's text (indented JSON).
    static std::string PrefabText(const nlohmann::json& prefab);
};

}  // namespace lockhaul
