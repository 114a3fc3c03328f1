#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lockhaul {

/// Builds the looks of the county's traffic (assets/prefabs/traffic_<kind>.json) from the
/// "traffic" part of assets/world/vehicles.json: each kind of car and the walker is one template
/// holding one mesh per colour, all in the model's own space (forward +z, up +y, origin on the
/// ground), so a car draws as few pieces whatever it is made of. A car's parts come from the same
/// shapes as the player's vehicles (bevelled boxes, tapered glasshouses with their windows, panes
/// for lamps), and each car gets tyres, hubs and arches over its axles. The traffic spawner puts
/// one under each car or walker it makes and paints the pieces named for the colours it picks
/// ("Paint" on a car, "Shirt" and "Skin" on a walker). The same input always gives the same bytes.
class VehicleTrafficBuilder {
public:
    struct Model {
        std::string name;  // the template's root object, "Saloon"
        std::string file;  // "traffic_saloon"
        bool car = false;  // a car (else the walker)
        nlohmann::json prefab;
        /// The meshes the template names: file name (no extension) and OBJ text.
        std::map<std::string, std::string> meshes;
        size_t triangles = 0;
    };

    /// Builds every car kind and the walker. False with `error` naming the bad entry (an unknown
    /// shape or colour, a missing field, a size that is not positive, two models of one name);
    /// `out` must then not be used.
    static bool Build(const nlohmann::json& description, std::vector<Model>& out,
                      std::string& error);
    /// Reads ASSETS/world/vehicles.json and builds. False with `error` set for a missing or
    /// damaged file.
    static bool BuildFile(const std::filesystem::path& assets, std::vector<Model>& out,
                          std::string& error);
};

}  // namespace lockhaul
