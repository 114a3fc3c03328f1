// Builds the fifteen level templates from assets/world/levels.json and assets/world/places.json.
//     level_gen [ASSETS_DIR]
// writes ASSETS_DIR/prefabs/level_01.json .. level_15.json.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "worldgen/level_builder.hpp"

// Gets every level from the builder first, then writes one prefab file per level and prints its
// start pose. A write failure ends the run with 1, leaving the files already written in place.
int main(int argc, char** argv) {
    const std::filesystem::path assets = argc > 1 ? argv[1] : LOCKHAUL_ASSETS_DIR;
    std::vector<lockhaul::LevelBuilder::Level> levels;
    std::string error;
    if (!lockhaul::LevelBuilder::BuildFiles(assets, levels, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    for (const lockhaul::LevelBuilder::Level& level : levels) {
        const std::filesystem::path path = assets / "prefabs" / (level.file + ".json");
        // Opening a stream creates no directories, so prefabs must already exist; binary mode
        // keeps line endings alike on each platform.
        std::ofstream out(path, std::ios::binary);
        out << lockhaul::LevelBuilder::PrefabText(level.prefab);
        // This also catches a failed open, which leaves the stream in a failed state.
        if (!out) {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
        std::cout << level.file << ": start " << level.startPosition.x << " "
                  << level.startPosition.y << " " << level.startPosition.z << " yaw "
                  << level.startYaw << "\n";
    }
    return 0;
}
