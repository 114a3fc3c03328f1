// Builds the county template and the places table from assets/world/county.json.
//     county_gen [ASSETS_DIR]
// writes ASSETS_DIR/prefabs/county.json and ASSETS_DIR/world/places.json.

#include <filesystem>
#include <fstream>
#include <iostream>

#include "worldgen/county_builder.hpp"

namespace {

// Replaces the whole file. Binary mode keeps line ends as they are on each platform. If the file
// cannot be opened, for example because its folder is missing, the stream stays failed and the
// result is false.
bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    // The first argument wins over the folder compiled in.
    const std::filesystem::path assets = argc > 1 ? argv[1] : LOCKHAUL_ASSETS_DIR;
    lockhaul::CountyBuilder::Result result;
    std::string error;
    // Building comes first, so a bad description ends the run with both files untouched.
    if (!lockhaul::CountyBuilder::BuildFile(assets / "world" / "county.json", result, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    const std::string prefab = lockhaul::CountyBuilder::PrefabText(result.prefab);
    const std::string places = lockhaul::CountyBuilder::PlacesText(result.places);
    // The || stops at the first failure, so places.json is not tried once county.json has failed.
    if (!WriteText(assets / "prefabs" / "county.json", prefab) ||
        !WriteText(assets / "world" / "places.json", places)) {
        std::cerr << "cannot write the county files under " << assets << "\n";
        return 1;
    }
    std::cout << "county.json: " << prefab.size() << " bytes, places.json: " << places.size()
              << " bytes\n";
    return 0;
}
