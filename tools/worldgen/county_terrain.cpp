/*
 * Turns the description's plateaus, water and flat coloured areas into pieces of the terrain
 * group. The rectangle of each is also claimed through layout_.Take, so this has to run before
 * anything that asks layout_.Free, such as the planting of roadside trees. Vec2 values here are
 * ground coordinates, their y being the world's z.
 */
#include "worldgen/county_terrain.hpp"

#include <array>
#include <cmath>
#include <string>

namespace lockhaul::county {

using json = nlohmann::json;

void CountyTerrain::Build() {
    for (const json& pl : d_.value("plateaus", json::array())) {
        const Rect r{ReadVec2(pl.at("min")), ReadVec2(pl.at("max"))};
        const float height = pl.at("height").get<float>();
        // The box is 2 m thicker than the plateau is high, so a 6 m plateau reaches from 6 m down
        // to 2 m below ground.
        Piece top = Piece::FlatBox("Plateau", r, height, height + 2, pl.value("color", "#6f7d4e"));
        top.collider = true;
        top.tag = "Ground";
        top.shadows = true;
        Add(layout_.groups().terrain, layout_.Skin(top, "grass"));
        layout_.Take(r);
        // Hillsides falling away on every side, so the plateau reads as a hill.
        const float run = pl.value("slope", 0.0f);
        // The slope value is the horizontal run in metres, not an angle: 30 on a 6 m plateau
        // climbs 1 in 5. Without it the sides stay sheer.
        if (run > 0) {
            const Vec2 c = (r.min + r.max) * 0.5f;
            const Vec2 half = (r.max - r.min) * 0.5f;
            const std::array<Vec2, 4> outward{Vec2(0, -1), Vec2(0, 1), Vec2(-1, 0), Vec2(1, 0)};
            for (const Vec2& o : outward) {
                // Since o lies along one axis, the products pick a half extent without a branch.
                // For a plateau 100 by 60 and o = (0, 1), reach is 30 and across is 100.
                const float reach = std::abs(o.x) * half.x + std::abs(o.y) * half.y;
                const float across = 2 * (std::abs(o.y) * half.x + std::abs(o.x) * half.y);
                const Vec2 edge = c + o * reach;
                const Vec2 foot = edge + o * run;
                Piece side =
                    Piece::Along("Hillside", {foot.x, 0, foot.y}, {edge.x, height, edge.y}, 0,
                                 across, height + 2, 0, 0, 0, pl.value("color", "#6f7d4e"));
                side.collider = true;
                side.tag = "Ground";
                Add(layout_.groups().terrain, layout_.Skin(side, "grass"));
                const Vec2 lo = glm::min(edge - Vec2(o.y, o.x) * (across * 0.5f), foot);
                const Vec2 hi = glm::max(edge + Vec2(o.y, o.x) * (across * 0.5f), foot);
                layout_.Take(Rect{lo, hi});
            }
        }
    }
    if (d_.contains("water")) {
        const json& w = d_.at("water");
        const Rect r{ReadVec2(w.at("min")), ReadVec2(w.at("max"))};
        // Water tops out at 0.03 m, above the 0.012 m of the areas below, so it shows where the
        // two overlap.
        Add(layout_.groups().terrain,
            Piece::FlatBox("Water", r, 0.03f, 0.02f, w.value("color", "#2e6f95")));
        // A low quay wall keeps vehicles out of the water.
        Piece quay = Piece::FlatBox("Quay", Rect{{r.max.x, r.min.y}, {r.max.x + 1.2f, r.max.y}},
                                    0.9f, 1.0f, "#8e8e8a");
        quay.collider = true;
        quay.shadows = true;
        Add(layout_.groups().terrain, quay);
        layout_.Take(r);
    }
    for (const json& area : d_.value("areas", json::array())) {
        const Rect r{ReadVec2(area.at("min")), ReadVec2(area.at("max"))};
        Add(layout_.groups().terrain, Piece::FlatBox(area.value("name", "Area"), r, 0.012f, 0.01f,
                                                     area.at("color").get<std::string>()));
        layout_.Take(r);
    }
}

}  // namespace lockhaul::county
