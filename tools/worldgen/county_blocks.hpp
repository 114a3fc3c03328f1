#pragma once

#include <nlohmann/json.hpp>

#include "worldgen/county_layout.hpp"
#include "worldgen/county_props.hpp"

namespace lockhaul::county {

/// What fills the land between the town's roads: rows of buildings round each block by its
/// district's rule, the park and the square; and the stacks of containers on the docks.
class CountyBlocks {
public:
    CountyBlocks(CountyLayout& layout, CountyProps& props)
        : layout_(layout), props_(props), d_(layout.description()) {}

    /// Adds the blocks, then the container stacks, and takes their ground.
    void Build();

private:
    void BuildBlocks();
    void FillBlock(const Rect& r, float inset, const nlohmann::json& rule);
    void BuildPark(const Rect& r, const Rect& yard);
    void BuildSquare(const Rect& r, const Rect& yard);
    void BuildContainers();

    CountyLayout& layout_;
    CountyProps& props_;
    const nlohmann::json& d_;
};

}  // namespace lockhaul::county
