/*
 * Turns text into rectangles on a grid of cells, for lettering built from simple strokes. Set
 * breaks the text into lines with BreakLines, looks up each character's cell pattern with Glyph
 * and hands it to Cover, which writes as few strokes as its two ways of cutting allow. ArrowUp
 * sends a fixed pattern through the same Cover. Both blocks are centred on the origin and measured
 * in cells, with y pointing up although the patterns are stored top row first.
 */
#include "worldgen/sign_lettering.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace lockhaul {
namespace {

constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 5;
// Cells between letters and between lines.
constexpr int kLetterGap = 1;
constexpr int kLineGap = 2;

using Rows = std::array<const char*, kGlyphHeight>;

// The cells of a character, top row first; nullptr for a space.
const Rows* Glyph(char c) {
    // Static storage keeps the returned pointers valid after the call.
    static const std::array<Rows, 26> letters{{
        {"010", "101", "111", "101", "101"}, {"110", "101", "110", "101", "110"},
        {"011", "100", "100", "100", "011"}, {"110", "101", "101", "101", "110"},
        {"111", "100", "110", "100", "111"}, {"111", "100", "110", "100", "100"},
        {"011", "100", "101", "101", "011"}, {"101", "101", "111", "101", "101"},
        {"111", "010", "010", "010", "111"}, {"001", "001", "001", "101", "010"},
        {"101", "101", "110", "101", "101"}, {"100", "100", "100", "100", "111"},
        {"101", "111", "111", "101", "101"}, {"111", "101", "101", "101", "101"},
        {"010", "101", "101", "101", "010"}, {"110", "101", "110", "100", "100"},
        {"010", "101", "101", "110", "011"}, {"110", "101", "110", "101", "101"},
        {"011", "100", "010", "001", "110"}, {"111", "010", "010", "010", "010"},
        {"101", "101", "101", "101", "111"}, {"101", "101", "101", "101", "010"},
        {"101", "101", "111", "111", "101"}, {"101", "101", "010", "101", "101"},
        {"101", "101", "010", "010", "010"}, {"111", "001", "010", "100", "111"},
    }};
    static const std::array<Rows, 10> digits{{
        {"111", "101", "101", "101", "111"},
        {"010", "110", "010", "010", "111"},
        {"110", "001", "010", "100", "111"},
        {"110", "001", "010", "001", "110"},
        {"101", "101", "111", "001", "001"},
        {"111", "100", "110", "001", "110"},
        {"011", "100", "111", "101", "111"},
        {"111", "001", "010", "010", "010"},
        {"111", "101", "111", "101", "111"},
        {"111", "101", "111", "001", "110"},
    }};
    static const Rows dash{"000", "000", "111", "000", "000"};
    static const Rows dot{"000", "000", "000", "000", "010"};
    // Plain ASCII ranges, not <cctype>: under some locales isalpha() takes bytes past 'z'.
    if (c >= 'A' && c <= 'Z') {
        return &letters[static_cast<size_t>(c - 'A')];
    }
    // Small letters share the capitals' patterns.
    if (c >= 'a' && c <= 'z') {
        return &letters[static_cast<size_t>(c - 'a')];
    }
    if (c >= '0' && c <= '9') {
        return &digits[static_cast<size_t>(c - '0')];
    }
    if (c == '-') {
        return &dash;
    }
    if (c == '.') {
        return &dot;
    }
    // Other characters count as spaces too, so BreakLines splits "A&B" into the words A and B.
    return nullptr;
}

// Past the last of the set cells from `from` on, short of `limit`.
template <typename IsSet>
int RunEnd(int from, int limit, IsSet isSet) {
    int end = from;
    // The limit is tested first, so isSet is not asked about a cell outside the pattern.
    while (end < limit && isSet(end)) {
        ++end;
    }
    return end;
}

// Covers the set cells of a glyph with rectangles: its columns' runs, or its rows' runs with
// equal runs of neighbouring rows joined, whichever needs fewer. (left, bottom) is the glyph's
// lower-left corner in cells.
template <size_t H>
void Cover(const std::array<const char*, H>& rows, int width, float left, float bottom,
           std::vector<SignLettering::Stroke>& out) {
    const int height = static_cast<int>(H);
    auto set = [&](int col, int row) { return rows[static_cast<size_t>(row)][col] == '1'; };
    // Runs as cells [from, to) along a column or a row, `lines` columns or rows wide from
    // `first`; a row run equal to one in the row above grows that one downwards.
    struct Run {
        int from, to, first, lines;
    };
    std::vector<Run> columns, rowRuns;
    for (int col = 0; col < width; ++col) {
        for (int row = 0; row < height; ++row) {
            if (set(col, row)) {
                const int end = RunEnd(row, height, [&](int r) { return set(col, r); });
                columns.push_back({row, end, col, 1});
                // The cell at `end` is unset or past the edge, so the loop's own increment may
                // skip it.
                row = end;
            }
        }
    }
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            if (!set(col, row)) {
                continue;
            }
            const int end = RunEnd(col, width, [&](int c) { return set(c, row); });
            // Joining needs the same left and right ends and a run that stopped exactly one row
            // up. In a T, the four single cells of the stem become one run of four lines.
            auto above = std::find_if(rowRuns.begin(), rowRuns.end(), [&](const Run& r) {
                return r.from == col && r.to == end && r.first + r.lines == row;
            });
            if (above != rowRuns.end()) {
                ++above->lines;
            } else {
                rowRuns.push_back({col, end, row, 1});
            }
            col = end;
        }
    }
    // Rows count down from the top; strokes stand up from the bottom.
    if (rowRuns.size() < columns.size()) {
        for (const Run& r : rowRuns) {
            out.push_back({left + static_cast<float>(r.from),
                           bottom + static_cast<float>(height - r.first - r.lines),
                           static_cast<float>(r.to - r.from), static_cast<float>(r.lines)});
        }
    } else {
        for (const Run& r : columns) {
            out.push_back({left + static_cast<float>(r.first),
                           bottom + static_cast<float>(height - r.to), 1.0f,
                           static_cast<float>(r.to - r.from)});
        }
    }
}

std::vector<std::string> BreakLines(std::string_view text, int lineChars) {
    std::vector<std::string> lines;
    std::string word, line;
    auto flushWord = [&]() {
        if (word.empty()) {
            return;
        }
        // The extra 1 is the space between words: with a limit of 8, PORT ROAD needs 4 + 1 + 4 = 9
        // and is split. A word longer than the limit is not cut; it gets a line to itself and
        // makes the block wider.
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > lineChars) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char c : text) {
        if (Glyph(c)) {
            word += c;
        } else {
            // Several separators in a row add nothing, because flushWord ignores an empty word.
            flushWord();
        }
    }
    // The text may end without a separator, so the last word is flushed here before the last line
    // is stored.
    flushWord();
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

SignLettering::Block SignLettering::Set(std::string_view text, int lineChars) {
    const std::vector<std::string> lines = BreakLines(text, std::max(1, lineChars));
    Block block;
    // Without this return, zero lines would give a height of -2.
    if (lines.empty()) {
        return block;
    }
    auto lineWidth = [](const std::string& line) {
        const int n = static_cast<int>(line.size());
        // The gap after the last letter is taken off again: three letters are 3 * 4 - 1 = 11 cells
        // wide.
        return static_cast<float>(n * (kGlyphWidth + kLetterGap) - kLetterGap);
    };
    for (const std::string& line : lines) {
        block.width = std::max(block.width, lineWidth(line));
    }
    const int count = static_cast<int>(lines.size());
    block.height = static_cast<float>(count * (kGlyphHeight + kLineGap) - kLineGap);
    for (int i = 0; i < count; ++i) {
        const std::string& line = lines[static_cast<size_t>(i)];
        // Each line is centred by its own width, not the block's.
        float left = -lineWidth(line) * 0.5f;
        // Two lines make a block 12 high: the first stands at 6 - 5 = 1 and the second at 6 - 12 =
        // -6, the block's lower edge.
        const float bottom =
            block.height * 0.5f - static_cast<float>((i + 1) * kGlyphHeight + i * kLineGap);
        for (char c : line) {
            if (const Rows* glyph = Glyph(c)) {
                Cover(*glyph, kGlyphWidth, left, bottom, block.strokes);
            }
            // Advances for spaces as well, which draw no strokes but take up a letter's width.
            left += kGlyphWidth + kLetterGap;
        }
    }
    return block;
}

SignLettering::Block SignLettering::ArrowUp() {
    static const std::array<const char*, 6> arrow{"00100", "01110", "10101",
                                                  "00100", "00100", "00100"};
    Block block;
    block.width = 5;
    block.height = 6;
    // The corner is minus half of 5 by 6, which centres the arrow. Rows and columns tie at 5 runs,
    // so columns are used and the shaft is one stroke of full height.
    Cover(arrow, 5, -2.5f, -3.0f, block.strokes);
    return block;
}

}  // namespace lockhaul
