#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/math.hpp"
#include "worldgen/county_layout.hpp"
#include "worldgen/county_piece.hpp"

namespace lockhaul::county {

/// The things the county's features stand about: street lamps, trees, buildings dressed in
/// their district's textures, and sign boards lettered with a place's name.
class CountyProps {
public:
    enum class TreeKind { Broadleaf, Pine, Poplar };

    explicit CountyProps(CountyLayout& layout) : layout_(layout) {}

    /// A street lamp on the pavement at `base`, its arm reaching out over `towardRoad`, into the
    /// furniture.
    void AddLamp(const Vec3& base, const Vec3& towardRoad);
    /// A tree standing at `base`, turned and sized by the dice.
    void AddTree(std::vector<nlohmann::json>& group, const Vec3& base, TreeKind kind);
    /// A building with the `facade` surface on all four sides under a `roofSurface` roof.
    void AddBuilding(std::vector<nlohmann::json>& group, const Piece& house,
                     const std::string& facade, const std::string& roofSurface);
    /// A sign board of `size` metres centred at `centre`, reading `label` (after an arrow
    /// pointing on, for a direction sign).
    void AddSignBoard(std::vector<nlohmann::json>& group, const std::string& name,
                      const Vec3& centre, float yaw, Vec2 size, const std::string& color,
                      const std::string& label, bool arrow);

private:
    CountyLayout& layout_;
};

}  // namespace lockhaul::county
