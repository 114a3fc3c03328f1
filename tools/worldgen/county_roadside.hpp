#pragma once

#include <nlohmann/json.hpp>

#include "worldgen/county_layout.hpp"
#include "worldgen/county_props.hpp"

namespace lockhaul::county {

/// What stands beside the roads outside the blocks and places: a guard booth at each barrier,
/// direction signs to the places, and trees along the roads whose kind plants them, on ground
/// nothing else has taken.
class CountyRoadside {
public:
    CountyRoadside(CountyLayout& layout, CountyProps& props)
        : layout_(layout), props_(props), d_(layout.description()) {}

    /// Adds the booths and signs, then the trees (last: they keep off the ground the others
    /// took).
    void Build();

private:
    void BuildBoothsAndSigns();
    void BuildTrees();

    CountyLayout& layout_;
    CountyProps& props_;
    const nlohmann::json& d_;
};

}  // namespace lockhaul::county
