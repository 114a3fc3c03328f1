// Builds the player's vehicle templates from assets/world/vehicles.json.
//     vehicle_gen [ASSETS_DIR]
// writes ASSETS_DIR/prefabs/<file>.json for every vehicle.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "world/vehicle_builder.hpp"

int main(int argc, char** argv) {
    const std::filesystem::path assets = argc > 1 ? argv[1] : LOCKHAUL_ASSETS_DIR;
    std::vector<lockhaul::VehicleBuilder::Model> models;
    std::string error;
    if (!lockhaul::VehicleBuilder::BuildFile(assets, models, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    for (const lockhaul::VehicleBuilder::Model& model : models) {
        const std::filesystem::path path = assets / "prefabs" / (model.file + ".json");
        std::ofstream out(path, std::ios::binary);
        out << lockhaul::VehicleBuilder::PrefabText(model.prefab);
        if (!out) {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
        std::cout << model.file << ": " << model.title << " (" << model.family << model.id
                  << (model.hasBed ? ", cargo bed" : "") << ")\n";
    }
    return 0;
}
