#pragma once

#include <string_view>
#include <vector>

namespace lockhaul {

/// Lettering for the county's sign boards: text set in a blocky capital font of 3x5 cells,
/// each letter as the few rectangles that cover its cells, so a board built of plain boxes
/// carries a name a driver can read.
class SignLettering {
public:
    /// One rectangle of the text, in font cells: x rightwards from the block's centre, y
    /// upwards from it, (x, y) its lower-left corner.
    struct Stroke {
        float x = 0, y = 0, width = 0, height = 0;
    };
    struct Block {
        std::vector<Stroke> strokes;
        /// The size of the whole block in cells (zero for text without a letter).
        float width = 0, height = 0;
    };

    /// Sets `text` in capitals, broken at spaces into lines of at most `lineChars` characters
    /// where it can be (a longer word keeps its own line), each line centred. Letters are
    /// upper-cased; digits, '-' and '.' have shapes; anything else is set as a space.
    static Block Set(std::string_view text, int lineChars);
    /// An arrow pointing up (straight on), 5 cells wide and 6 high, centred.
    static Block ArrowUp();
};

}  // namespace lockhaul
