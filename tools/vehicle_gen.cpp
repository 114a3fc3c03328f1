// Builds the player's vehicle templates and the traffic's looks from assets/world/vehicles.json.
//     vehicle_gen [ASSETS_DIR]
// writes ASSETS_DIR/prefabs/<file>.json for every vehicle, car kind and the walker, and
// ASSETS_DIR/meshes/vehicle_*.obj for the shapes they name, and prints each one's triangles.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "worldgen/vehicle_builder.hpp"
#include "worldgen/vehicle_traffic_builder.hpp"

namespace {

// Opens in binary mode so that line ends are written as given on every platform. The stream is
// tested after the insertion, so one check catches a file that could not be opened as well as a
// write that failed. An ofstream makes no folders, so the parent folder must exist before the
// call.
bool Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

// The map's keys are bare mesh names, without folder or extension. The first failure ends the
// loop, and meshes written before it stay on disk.
bool WriteMeshes(const std::filesystem::path& assets,
                 const std::map<std::string, std::string>& meshes) {
    for (const auto& [name, text] : meshes) {
        if (!Write(assets / "meshes" / (name + ".obj"), text)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path assets = argc > 1 ? argv[1] : LOCKHAUL_ASSETS_DIR;
    std::vector<lockhaul::VehicleBuilder::Model> models;
    std::string error;
    // Every vehicle is built in memory before the first file is written, so a bad description ends
    // the run with nothing changed on disk.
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
        if (!WriteMeshes(assets, model.meshes)) {
            return 1;
        }
        std::cout << model.file << ": " << model.title << " (" << model.family << model.id
                  << (model.hasBed ? ", cargo bed" : "") << "), "
                  << lockhaul::VehicleBuilder::TriangleCount(model, error) << " triangles\n";
    }
    // The traffic is built once the vehicles' files are out, so an error from here on returns 1
    // with those files already replaced.
    std::vector<lockhaul::VehicleTrafficBuilder::Model> traffic;
    if (!lockhaul::VehicleTrafficBuilder::BuildFile(assets, traffic, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    for (const lockhaul::VehicleTrafficBuilder::Model& model : traffic) {
        // The || skips the meshes when the prefab could not be written.
        if (!Write(assets / "prefabs" / (model.file + ".json"),
                   lockhaul::VehicleBuilder::PrefabText(model.prefab)) ||
            !WriteMeshes(assets, model.meshes)) {
            return 1;
        }
        std::cout << model.file << ": traffic " << (model.car ? "car" : "walker") << ", "
                  << model.triangles << " triangles\n";
    }
    return 0;
}
