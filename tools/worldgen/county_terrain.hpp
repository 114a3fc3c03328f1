#pragma once

#include <nlohmann/json.hpp>

#include "worldgen/county_layout.hpp"

namespace lockhaul::county {

/// The lie of the land: plateaus with hillsides falling away from them, the water behind its
/// quay wall, and the coloured areas of ground the description names.
class CountyTerrain {
public:
    explicit CountyTerrain(CountyLayout& layout) : layout_(layout), d_(layout.description()) {}

    /// Adds the terrain and takes its ground.
    void Build();

private:
    CountyLayout& layout_;
    const nlohmann::json& d_;
};

}  // namespace lockhaul::county
