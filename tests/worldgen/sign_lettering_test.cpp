#include "worldgen/sign_lettering.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lockhaul {
namespace {

using Block = SignLettering::Block;

// The cells a block paints, as (column, row) from its lower-left corner; each cell once.
std::multiset<std::pair<int, int>> Cells(const Block& block) {
    std::multiset<std::pair<int, int>> cells;
    for (const SignLettering::Stroke& s : block.strokes) {
        for (int x = 0; x < static_cast<int>(s.width); ++x) {
            for (int y = 0; y < static_cast<int>(s.height); ++y) {
                cells.insert({static_cast<int>(std::lround(s.x + block.width * 0.5f)) + x,
                              static_cast<int>(std::lround(s.y + block.height * 0.5f)) + y});
            }
        }
    }
    return cells;
}

TEST(SignLettering, EveryLetterAndDigitHasItsOwnShapeInsideItsCell) {
    std::map<std::multiset<std::pair<int, int>>, char> shapes;
    for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.")) {
        const Block block = SignLettering::Set(std::string(1, c), 8);
        EXPECT_EQ(block.width, 3.0f) << c;
        EXPECT_EQ(block.height, 5.0f) << c;
        const auto cells = Cells(block);
        ASSERT_FALSE(cells.empty()) << c << " paints nothing";
        for (const auto& cell : cells) {
            EXPECT_EQ(cells.count(cell), 1u) << c << ": two strokes paint one cell";
            EXPECT_TRUE(cell.first >= 0 && cell.first < 3 && cell.second >= 0 && cell.second < 5)
                << c << " paints outside its cell";
        }
        const auto [other, fresh] = shapes.emplace(cells, c);
        EXPECT_TRUE(fresh) << c << " looks like " << other->second;
    }
    EXPECT_EQ(Cells(SignLettering::Set("a", 8)), Cells(SignLettering::Set("A", 8)));
}

TEST(SignLettering, BreaksAtSpacesIntoCentredLines) {
    struct Case {
        const char* text;
        int lineChars;
        float width, height;
    };
    // A line of n letters is 4n - 1 cells wide; n lines are 7n - 2 high.
    const Case cases[] = {
        {"Depot", 10, 19, 5},
        {"New Valley Prison", 10, 39, 12},  // NEW VALLEY / PRISON
        {"New Valley Prison", 20, 67, 5},   // one line
        {"Harbour Lock-up", 4, 27, 12},     // words longer than a line keep whole
        {"  Hill   Fort ", 12, 35, 5},      // runs of spaces set as one
        {"Central Jail!", 7, 27, 12},       // '!' has no shape: a break
        {"Caf\xc3\xa9 Jail", 12, 31, 5},    // nor have the bytes of a UTF-8 letter
    };
    for (const Case& c : cases) {
        const Block block = SignLettering::Set(c.text, c.lineChars);
        EXPECT_EQ(block.width, c.width) << c.text;
        EXPECT_EQ(block.height, c.height) << c.text;
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        for (const SignLettering::Stroke& s : block.strokes) {
            left = std::min(left, s.x);
            right = std::max(right, s.x + s.width);
            bottom = std::min(bottom, s.y);
            top = std::max(top, s.y + s.height);
        }
        // Centred on the block's middle (every test text has letters touching all four sides).
        EXPECT_FLOAT_EQ(left, -right) << c.text;
        EXPECT_FLOAT_EQ(bottom, -top) << c.text;
        EXPECT_FLOAT_EQ(right - left, c.width) << c.text;
    }
}

TEST(SignLettering, TextWithoutLettersSetsNothing) {
    for (const char* text : {"", "   ", "!?*"}) {
        const Block block = SignLettering::Set(text, 10);
        EXPECT_TRUE(block.strokes.empty()) << '"' << text << '"';
        EXPECT_EQ(block.width, 0.0f);
        EXPECT_EQ(block.height, 0.0f);
    }
    EXPECT_EQ(SignLettering::Set("Depot", 0).width, 19.0f) << "a line too short for any word";
}

}  // namespace
}  // namespace lockhaul
