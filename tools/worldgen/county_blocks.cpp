/*
 * Fills the county's blocks with buildings, a park or a square, and stacks containers on the
 * docks. Each block entry names two nodes; the rectangle between them is taken in the layout, then
 * handed to BuildPark, BuildSquare or FillBlock according to its district. The pieces land in the
 * layout's blocks and docks groups, either directly or through the props helper. Random sizes,
 * colours and positions come from the layout's one dice, so adding, dropping or reordering a draw
 * changes everything drawn after it, the containers included.
 */
#include "worldgen/county_blocks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace lockhaul::county {

using json = nlohmann::json;

void CountyBlocks::Build() {
    BuildBlocks();
    BuildContainers();
}

void CountyBlocks::BuildBlocks() {
    int index = 0;
    for (const json& block : d_.value("blocks", json::array())) {
        const std::string where = "blocks[" + std::to_string(index++) + "]";
        const Vec3 a =
            layout_.node(layout_.NodeIndex(block.at("from").get<std::string>(), where)).position;
        const Vec3 b =
            layout_.node(layout_.NodeIndex(block.at("to").get<std::string>(), where)).position;
        // The nodes lie on the road centre lines, and the inset keeps the fronts 8 m away from
        // them. Nodes at x 0 and 100 give a block from 8 to 92. Taking the min and max lets "from"
        // and "to" be either pair of opposite corners. In a Rect, the y of each Vec2 holds the
        // world's z.
        const float inset = 8.0f;
        const Rect r{{std::min(a.x, b.x) + inset, std::min(a.z, b.z) + inset},
                     {std::max(a.x, b.x) - inset, std::max(a.z, b.z) - inset}};
        // The ground is taken before the district is looked at, so that parks and squares are
        // covered as well as built-up blocks.
        layout_.Take(r);
        // The block's own ground runs up to the back of the pavement.
        const Rect yard{r.min - Vec2(1, 1), r.max + Vec2(1, 1)};
        const std::string district = block.at("district").get<std::string>();
        if (district == "park") {
            BuildPark(r, yard);
            continue;
        }
        if (district == "square") {
            BuildSquare(r, yard);
            continue;
        }
        // Park and square have left the loop by now, so they need no entry under "districts".
        // Another name without one makes at() throw.
        const json& rule = d_.at("districts").at(district);
        Add(layout_.groups().blocks, Piece::FlatBox("BlockGround", yard, 0.012f, 0.01f, "#8f8b84"));
        FillBlock(r, inset, rule);
    }
}

// Buildings along the four sides of a block, fronts on the pavement, a yard in the middle.
void CountyBlocks::FillBlock(const Rect& r, float inset, const json& rule) {
    // Each of these is a [smallest, largest] pair, handed to the dice as its range.
    const Vec2 widths = ReadVec2(rule.at("width"));
    const Vec2 depths = ReadVec2(rule.at("depth"));
    const Vec2 heights = ReadVec2(rule.at("height"));
    const auto& colors = rule.at("colors");
    const float maxDepth = depths.y;
    struct Row {
        Vec2 start;
        Vec2 along;
        Vec2 inward;
        float length;
    };
    const float sx = r.max.x - r.min.x;
    const float sz = r.max.y - r.min.y;
    // The rows along the front leave the block's corners to the rounded pavements.
    const float corner =
        std::max(0.0f, layout_.Kind("town").width * 0.5f + layout_.cornerRadius() - inset);
    // The first two rows run the full x sides less the corners. The other two run along z and stop
    // maxDepth + 1 short at both ends, so that they cannot run into the deepest building of the
    // first two. With an 84 m side and depths up to 12 m, a side row is 84 - 24 - 2 = 58 m long. A
    // block too small for a row gives it a negative length, and the loop below then places
    // nothing.
    const std::array<Row, 4> rows{
        Row{{r.min.x + corner, r.min.y}, {1, 0}, {0, 1}, sx - 2 * corner},
        Row{{r.max.x - corner, r.max.y}, {-1, 0}, {0, -1}, sx - 2 * corner},
        Row{{r.min.x, r.max.y - maxDepth - 1}, {0, -1}, {1, 0}, sz - 2 * maxDepth - 2},
        Row{{r.max.x, r.min.y + maxDepth + 1}, {0, 1}, {-1, 0}, sz - 2 * maxDepth - 2}};
    for (const Row& row : rows) {
        float at = 0;
        while (at < row.length) {
            float width = layout_.dice().Range(widths.x, widths.y);
            // The last building is cut to the space that is left, unless that is under 60% of the
            // smallest width. With widths from 10 to 20, a remainder of 7 m is built on and one of
            // 5 m stays empty.
            if (at + width > row.length) {
                width = row.length - at;
                if (width < widths.x * 0.6f) {
                    break;
                }
            }
            // Depth, height and colour are drawn in separate statements, which fixes their order
            // and so keeps the output repeatable.
            const float depth = layout_.dice().Range(depths.x, depths.y);
            const float height = std::round(layout_.dice().Range(heights.x, heights.y));
            // Moving in by half the building's own depth keeps the fronts flush while the depths
            // vary: on a row at z 8, a building 10 m deep is centred at z 13.
            const Vec2 c =
                row.start + row.along * (at + width * 0.5f) + row.inward * (depth * 0.5f);
            Piece house;
            house.name = "Building";
            house.position = {c.x, height * 0.5f, c.y};
            house.yaw = Yaw({row.inward.x, 0, row.inward.y});
            house.size = {width, height, depth};
            house.color =
                colors.at(layout_.dice().Pick(static_cast<int>(colors.size()))).get<std::string>();
            house.collider = true;
            props_.AddBuilding(layout_.groups().blocks, house, rule.value("facade", ""),
                               rule.value("roof", ""));
            // The unit is a copy, so it keeps the house's yaw and its place on the ground. On a 20
            // m building its centre is at 21, and the 2 m box spans 20 to 22, resting on the roof.
            if (height > 14) {
                Piece roof = house;
                roof.name = "RoofUnit";
                roof.size = {width * 0.4f, 2.0f, depth * 0.4f};
                roof.position.y = height + 1.0f;
                roof.color = "#6b6e73";
                roof.collider = false;
                Add(layout_.groups().blocks, roof);
            }
            // Rounding gives a gap of 0, 1 or 2 m, with 1 m twice as likely as either of the
            // others.
            at += width + std::round(layout_.dice().Range(0, 2));
        }
    }
}

void CountyBlocks::BuildPark(const Rect& r, const Rect& yard) {
    Add(layout_.groups().blocks, Piece::FlatBox("Park", yard, 0.012f, 0.01f, "#6a9a4a"));
    const Vec2 c = (r.min + r.max) * 0.5f;
    Add(layout_.groups().blocks,
        Piece::FlatBox("Path", Rect{{r.min.x, c.y - 1.5f}, {r.max.x, c.y + 1.5f}}, 0.02f, 0.01f,
                       "#c9b99a"));
    // The two paths overlap in the middle of the park. The extra millimetre keeps their surfaces
    // from flickering against each other there.
    Add(layout_.groups().blocks,
        Piece::FlatBox("Path", Rect{{c.x - 1.5f, r.min.y}, {c.x + 1.5f, r.max.y}}, 0.021f, 0.01f,
                       "#c9b99a"));
    Piece pond;
    pond.name = "Pond";
    pond.primitive = "cylinder";
    pond.position = {c.x + 22, 0.02f, c.y + 22};
    pond.size = {18, 0.02f, 18};
    pond.color = "#3a7ca5";
    pond.shadows = false;
    Add(layout_.groups().blocks, pond);
    for (float x = r.min.x + 6; x < r.max.x - 4; x += 14) {
        for (float z = r.min.y + 6; z < r.max.y - 4; z += 14) {
            // Braces evaluate their arguments from left to right, which parentheses do not
            // promise, so the draw for x comes before the one for z with every compiler.
            const Vec3 p{x + layout_.dice().Range(-3, 3), 0, z + layout_.dice().Range(-3, 3)};
            // Keeps trees 4 m from the middle of either path and 12 m from the middle of the pond.
            // The 22 is the pond's offset from the park's centre, so it must change together with
            // pond.position. A skipped spot has used two draws but none for the kind of tree.
            if (std::abs(p.x - c.x) < 4 || std::abs(p.z - c.y) < 4 ||
                glm::length(Vec2(p.x - c.x - 22, p.z - c.y - 22)) < 12) {
                continue;
            }
            props_.AddTree(layout_.groups().blocks, p,
                           layout_.dice().Pick(3) == 0 ? CountyProps::TreeKind::Poplar
                                                       : CountyProps::TreeKind::Broadleaf);
        }
    }
}

void CountyBlocks::BuildSquare(const Rect& r, const Rect& yard) {
    Add(layout_.groups().blocks, Piece::FlatBox("Square", yard, 0.02f, 0.01f, "#cdbfa6"));
    const Vec2 c{(r.min.x + r.max.x) * 0.5f, r.min.y + 30};
    Piece basin;
    basin.name = "Fountain";
    basin.primitive = "cylinder";
    basin.position = {c.x, 0.4f, c.y};
    basin.size = {10, 0.8f, 10};
    basin.color = "#b7b1a3";
    basin.collider = true;
    Add(layout_.groups().blocks, basin);
    // The copy keeps the cylinder shape and the collider. Centred at 2.8 and 4 m tall, the statue
    // starts at 0.8, which is the top of the basin.
    Piece column = basin;
    column.name = "Statue";
    column.position = {c.x, 2.8f, c.y};
    column.size = {1.2f, 4.0f, 1.2f};
    column.color = "#7e8c8d";
    Add(layout_.groups().blocks, column);
    for (float x = r.min.x + 6; x < r.max.x; x += 16) {
        // A formal row of poplars along the square's edge.
        props_.AddTree(layout_.groups().blocks, {x, 0, r.min.y + 4}, CountyProps::TreeKind::Poplar);
    }
}

void CountyBlocks::BuildContainers() {
    const auto& colors = d_.value("containerColors", json::array({"#c0392b"}));
    for (const json& row : d_.value("containers", json::array())) {
        const Vec2 from = ReadVec2(row.at("from"));
        const Vec2 step = ReadVec2(row.at("step"));
        const int count = row.at("count").get<int>();
        // The step must not be zero, because normalizing divides by its length. It serves as both
        // the spacing of the stacks and their heading.
        const Vec2 dir = glm::normalize(step);
        for (int i = 0; i < count; ++i) {
            const Vec2 at = from + step * static_cast<float>(i);
            const int stack = 1 + layout_.dice().Pick(3);
            for (int level = 0; level < stack; ++level) {
                // Boxes 2.6 m tall have their centres at 1.3, 3.9 and 6.5, so each rests on the
                // one below. Their 12 m length lies along the step, so a step shorter than that
                // makes neighbouring stacks overlap.
                Piece box;
                box.name = "Container";
                box.position = {at.x, 1.3f + 2.6f * level, at.y};
                box.yaw = Yaw({dir.x, 0, dir.y});
                box.size = {2.5f, 2.6f, 12.0f};
                box.color = colors.at(layout_.dice().Pick(static_cast<int>(colors.size())))
                                .get<std::string>();
                box.collider = true;
                Add(layout_.groups().docks, layout_.Skin(box, "container"));
            }
            // Half a container's diagonal is about 6.1 m, so a square reaching 7 m each way covers
            // the stack at whatever heading it has.
            layout_.Take(Rect{at - Vec2(7, 7), at + Vec2(7, 7)});
        }
    }
}

}  // namespace lockhaul::county
