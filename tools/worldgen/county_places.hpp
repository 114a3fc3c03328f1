#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/math.hpp"
#include "worldgen/county_layout.hpp"
#include "worldgen/county_props.hpp"

namespace lockhaul::county {

/// The places the missions run between: each a compound of walls or fences with its gate,
/// towers, buildings, marked parking bay and name sign; and the places table the levels are
/// built from (gates, bays, start points, barriers, and the route with its checkpoints between
/// each pair the description names).
class CountyPlaces {
public:
    CountyPlaces(CountyLayout& layout, CountyProps& props)
        : layout_(layout), props_(props), d_(layout.description()) {}

    /// Adds one group of objects for each place and takes their ground.
    void Build();
    /// The places table (assets/world/places.json). Throws std::runtime_error for a route
    /// between two places that no road joins.
    nlohmann::json Table() const;

private:
    void PlaceBox(std::vector<nlohmann::json>& group, const Place& p, const std::string& name,
                  float lx, float lz, const Vec3& size, float bottom, const std::string& color,
                  bool collider = true, const std::string& primitive = "box",
                  const std::string& surface = "");

    CountyLayout& layout_;
    CountyProps& props_;
    const nlohmann::json& d_;
};

}  // namespace lockhaul::county
