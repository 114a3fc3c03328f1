#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/math.hpp"

namespace lockhaul {

/// Builds the fifteen level templates (assets/prefabs/level_NN.json) from the level list in
/// assets/world/levels.json and the county's places table (assets/world/places.json): the
/// checkpoint chain along the route between the two places, the barrier gates, the parking zone
/// on the destination's bay and the crates on the truck's bed at the start point. The same input
/// always gives the same bytes, so the committed templates can be checked.
class LevelBuilder {
public:
    struct Level {
        std::string file;       // "level_01"
        nlohmann::json prefab;  // the template
        Vec3 startPosition{0};  // the start point at the "from" place, facing its gate
        float startYaw = 0;     // degrees
    };

    /// Builds every level. False with `error` naming the bad entry (an unknown place, no route
    /// between the two places, a negative count); `out` must then not be used.
    static bool Build(const nlohmann::json& levels, const nlohmann::json& places,
                      std::vector<Level>& out, std::string& error);
    /// Reads ASSETS/world/levels.json and ASSETS/world/places.json and builds. False with `error`
    /// set for a missing or damaged file.
    static bool BuildFiles(const std::filesystem::path& assets, std::vector<Level>& out,
                           std::string& error);
    /// The template's text (indented JSON).
    static std::string PrefabText(const nlohmann::json& prefab);
};

}  // namespace lockhaul
