// Builds the player's vehicle templates from assets/world/vehicles.json.
//     vehicle_gen [ASSETS_DIR]
// writes ASSETS_DIR/prefabs/<file>.json for every vehicle and ASSETS_DIR/meshes/vehicle_*.obj
// for the shapes they name, and prints each vehicle's triangles.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "worldgen/vehicle_builder.hpp"

namespace {

bool Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path assets = argc > 1 ? argv[1] : LOCKHAUL_ASSETS_DIR;
    std::vector<lockhaul::VehicleBuilder::Model> models;
    std::string error;
    if (!lockhaul::VehicleBuilder::BuildFile(assets, models, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    std::filesystem::create_directories(assets / "meshes");
    for (const lockhaul::VehicleBuilder::Model& model : models) {
        if (!Write(assets / "prefabs" / (model.file + ".json"),
                   lockhaul::VehicleBuilder::PrefabText(model.prefab))) {
            return 1;
        }
        for (const auto& [name, text] : model.meshes) {
            if (!Write(assets / "meshes" / (name + ".obj"), text)) {
                return 1;
            }
        }
        std::cout << model.file << ": " << model.title << " (" << model.family << model.id
                  << (model.hasBed ? ", cargo bed" : "") << "), "
                  << lockhaul::VehicleBuilder::TriangleCount(model, error) << " triangles\n";
    }
    return 0;
}
