#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "worldgen/road_graph.hpp"

namespace lockhaul {

/// Builds the county template (assets/prefabs/county.json) and the places table
/// (assets/world/places.json) from the compact description in assets/world/county.json: road
/// graph, places, blocks to fill, loops for traffic and walkways. The same description always
/// gives the same bytes (fixed seed, rounded numbers), so the committed output can be checked.
class CountyBuilder {
public:
    struct Result {
        nlohmann::json prefab;
        nlohmann::json places;
        RoadGraph graph;
    };

    /// Builds everything from a parsed description. False with `error` naming the bad entry
    /// (an unknown node, a town road that is not straight along an axis, ...); `out` is then
    /// left partly filled and must not be used.
    static bool Build(const nlohmann::json& description, Result& out, std::string& error);
    /// Reads and builds a description file. False with `error` set for a missing or damaged file.
    static bool BuildFile(const std::filesystem::path& path, Result& out, std::string& error);
    /// The template's text: one object per line under each group, so diffs stay readable.
    static std::string PrefabText(const nlohmann::json& prefab);
    /// The places table's text (indented JSON).
    static std::string PlacesText(const nlohmann::json& places);
};

}  // namespace lockhaul
