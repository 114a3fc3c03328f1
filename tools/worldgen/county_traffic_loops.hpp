#pragma once

#include <nlohmann/json.hpp>

#include "worldgen/county_layout.hpp"

namespace lockhaul::county {

/// The loops the traffic follows: for each walkway the description names, zebra crossings at
/// both ends of the town road and a walkers' loop along its pavements and over the crossings;
/// for each car loop, a clockwise lane round its junctions so every turn is a right turn.
class CountyTrafficLoops {
public:
    explicit CountyTrafficLoops(CountyLayout& layout) : layout_(layout), d_(layout.description()) {}

    /// Adds the walkways' crossings and routes, then the car loops' routes.
    void Build();

private:
    void BuildWalkways();
    void BuildCarLoops();

    CountyLayout& layout_;
    const nlohmann::json& d_;
};

}  // namespace lockhaul::county
