#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/math.hpp"
#include "worldgen/county_layout.hpp"
#include "worldgen/county_props.hpp"

namespace lockhaul::county {

/// The roads of the county: asphalt along each road piece (banked where it climbs, level at
/// the bends), its centre and edge lines and stop lines, pavements and kerbs with their lamps,
/// and the junctions with rounded pavement corners that a long vehicle turns round clear of.
class CountyRoads {
public:
    CountyRoads(CountyLayout& layout, CountyProps& props) : layout_(layout), props_(props) {}

    /// Adds every road piece, then every junction.
    void Build();

private:
    void BuildEdge(int e);
    void BuildNode(int n);
    bool Landing(int n);
    std::vector<std::pair<Vec3, Vec3>> Profile(int e);
    float SideTrim(int n, const Vec3& perp);
    float JunctionTrim(int n);
    void AddRoundCorner(int n, const Vec3& u, const Vec3& v, float half, float band);
    void AddPavement(const std::string& name, const Vec3& at, float yaw, const Vec3& size);
    void AddKerb(int n, const Vec3& at, float yaw, const Vec3& size);

    CountyLayout& layout_;
    CountyProps& props_;
};

}  // namespace lockhaul::county
