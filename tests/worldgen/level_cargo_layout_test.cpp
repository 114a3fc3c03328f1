/*
 * Builds one-level lists in memory from the shipped world JSON and checks where LevelBuilder
 * places the crates and what material it gives them. OneCargoLevel edits the list,
 * LevelBuilder::Build turns it into prefab JSON, and Crates picks the crate objects back out. No
 * engine or physics runs here, so support is judged from the positions alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/read_text.hpp"
#include "worldgen/level_builder.hpp"

namespace lockhaul {
namespace {

using json = nlohmann::json;

const std::filesystem::path kAssets = LOCKHAUL_ASSETS_DIR;

// The shipped level list cut down to one cargo level of `pieces` crates, with the crate block
// changed by `change`.
json OneCargoLevel(int pieces, const std::function<void(json&)>& change) {
    json levels = json::parse(testing::ReadText(kAssets / "world" / "levels.json"));
    // Copied out before the list is overwritten below. The third shipped level keeps its route and
    // other fields, so these must still build against places.json.
    json level = levels.at("levels").at(2);
    level["cargo"] = pieces;
    levels["levels"] = json::array({level});
    // The crate block sits beside the level list, not inside a level, and at() throws if it is
    // missing.
    change(levels.at("crate"));
    return levels;
}

// The result refers into the level's prefab, so the level must outlive it. A level without a cargo
// group throws, which fails the test instead of passing on an empty list.
const json& Crates(const LevelBuilder::Level& level) {
    for (const json& child : level.prefab.at("objects").at(0).at("children")) {
        if (child.at("name") == "Cargo") {
            return child.at("children");
        }
    }
    throw std::runtime_error("no cargo");
}

struct LayoutCase {
    int pieces;
    std::vector<float> upperColumns;
    // GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter.
    friend void PrintTo(const LayoutCase& c, std::ostream* os) {
        *os << c.pieces << " crates, " << c.upperColumns.size() << " upper columns";
    }
};

class LevelCargoLayout : public ::testing::TestWithParam<LayoutCase> {};

// However the layers are cut, every crate has a place of its own and stands either on the bed
// or on the layer below.
TEST_P(LevelCargoLayout, EveryCrateHasItsOwnPlaceOnTheBedOrTheLayerBelow) {
    const LayoutCase& c = GetParam();
    const json places = json::parse(testing::ReadText(kAssets / "world" / "places.json"));
    const json levels =
        OneCargoLevel(c.pieces, [&](json& crate) { crate["upperColumns"] = c.upperColumns; });
    std::vector<LevelBuilder::Level> out;
    std::string error;
    ASSERT_TRUE(LevelBuilder::Build(levels, places, out, error)) << error;
    const json& crates = Crates(out.at(0));
    ASSERT_EQ(static_cast<int>(crates.size()), c.pieces);
    const json& block = levels.at("crate");
    // Positions are crate centres, so a crate resting on the bed sits half its size above the bed
    // top.
    const float lowest = block.at("bedTop").get<float>() + block.at("size").get<float>() / 2;
    const float layer = block.at("layer");
    std::set<std::tuple<float, float, float>> taken;
    std::set<std::pair<float, float>> below;  // places of the layer under the current one
    std::set<std::pair<float, float>> current;
    int currentLayer = 0;
    for (const json& crate : crates) {
        const json& p = crate.at("position");
        const float x = p.at(0), y = p.at(1), z = p.at(2);
        EXPECT_TRUE(taken.insert({x, y, z}).second) << crate.at("name") << " shares a place";
        // Rounds to the nearest layer, and the check below then measures the error. A crate 1.4
        // layers up rounds to 1 and misses its height by 0.4 of a layer.
        const int level = static_cast<int>(std::lround((y - lowest) / layer));
        EXPECT_NEAR(y, lowest + layer * level, 0.01f);
        // Relies on the crates being listed from the bottom layer up. When the height changes, the
        // finished layer becomes the one that must carry the next; going back down fails too,
        // since the level must be exactly one higher.
        if (level != currentLayer) {
            EXPECT_EQ(level, currentLayer + 1) << "a layer is skipped";
            below = current;
            current.clear();
            currentLayer = level;
        }
        current.insert({x, z});
        if (level > 0) {
            // Over the middle of a crate below, or between two of them.
            bool supported = false;
            for (const auto& [bx, bz] : below) {
                // Horizontal distance between centres. With crates below at x -0.4 and 0.4 in the
                // same row, one at x 0 is 0.4 from each and counts as supported.
                supported = supported || std::hypot(bx - x, bz - z) < 0.45f;
            }
            EXPECT_TRUE(supported) << crate.at("name") << " stands on nothing";
        }
    }
}

// The two cases of 10 crates differ only in their upper columns, so the same load is checked with
// two cuts of the layers.
INSTANTIATE_TEST_SUITE_P(Levels, LevelCargoLayout,
                         ::testing::Values(LayoutCase{10, {-0.4f, 0.4f}}, LayoutCase{10, {0.0f}},
                                           LayoutCase{14, {0.0f}}, LayoutCase{6, {0.0f}}));

TEST(LevelCargoMaterial, CratesCarryTheBlocksMaterialAndBadValuesAreRefused) {
    const json places = json::parse(testing::ReadText(kAssets / "world" / "places.json"));
    std::vector<LevelBuilder::Level> out;
    std::string error;
    ASSERT_TRUE(LevelBuilder::Build(
        OneCargoLevel(2,
                      [](json& crate) {
                          crate["material"] = {{"friction", 0.7}, {"restitution", 0.2}};
                      }),
        places, out, error))
        << error;
    const json& collider = Crates(out.at(0)).at(0).at("components").at(1);
    EXPECT_EQ(collider.at("type"), "BoxCollider");
    // Compared as doubles: a value narrowed to float on its way through the builder would no
    // longer equal 0.7.
    EXPECT_EQ(collider.at("friction"), 0.7);
    EXPECT_EQ(collider.at("restitution"), 0.2);
    EXPECT_FALSE(collider.contains("rollingFriction")) << "what is not given keeps the default";

    // One value is out of range and the other has the wrong type. Both must come back as a false
    // result with a message; an exception would fail the test.
    for (const json& bad : {json{{"friction", -1}}, json{{"restitution", "high"}}}) {
        EXPECT_FALSE(LevelBuilder::Build(
            OneCargoLevel(2, [&](json& crate) { crate["material"] = bad; }), places, out, error))
            << bad;
        EXPECT_NE(error.find("crate material"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace lockhaul
