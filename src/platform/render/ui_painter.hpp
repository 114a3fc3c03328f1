#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/ui/ui_element.hpp"
#include "platform/ui/ui_rect.hpp"

struct ImDrawList;
struct ImFont;

namespace lockhaul {

class GpuCache;
class UiFonts;

/// Paints our own widgets (the UI system's elements, in draw order) into an ImGui draw list so
/// that they look like a game's interface: plain panels with rounded corners and a soft shadow,
/// buttons with a bevel that goes when pressed and a faded look when disabled, pictures with
/// their fill amounts, labels in DejaVu Sans with a drop shadow on light text, and the caret and
/// selection of the field being edited. Everything scales with the element's canvas scale.
class UiPainter {
public:
    struct Context {
        GpuCache& cache;
        const UiFonts& fonts;
        double caretSeconds;  // real seconds since the edited text last changed (the caret blinks)
        int screenWidth;
        int screenHeight;
        Vec2 whitePixelUv;  // where the font atlas has a white pixel (ImFontAtlas::TexUvWhitePixel)
    };

    /// Paints `elements` in order into `list`.
    static void Paint(ImDrawList& list, std::span<const UiElement> elements,
                      const Context& context);

    /// One laid-out line of a label: its bytes in the text, its top-left corner on the screen
    /// and its width, all in pixels.
    struct Line {
        size_t begin = 0;
        size_t end = 0;
        Vec2 position{0, 0};
        float width = 0;
    };
    /// Lays out `text` drawn with `font` at `pixelSize` in `rect`: broken at newlines and,
    /// where a line is wider than the rect, between words; each line placed by `horizontal`
    /// (0 left, 1 centre, 2 right) and the block by `vertical` (0 top, 1 middle, 2 bottom).
    /// Text taller than the rect overflows it evenly by the same rule. An empty text is one empty
    /// line at the aligned position.
    static std::vector<Line> LayoutText(const ImFont& font, float pixelSize, std::string_view text,
                                        const UiRect& rect, int horizontal, int vertical);
    /// The corner rounding of a plain panel: none for one that covers the screen's width or
    /// height (backgrounds and dimmers), else 14 layout units, at most a quarter of its shorter
    /// side.
    static float PanelRounding(const UiRect& rect, float scale, int screenWidth, int screenHeight);

    /// The axis-aligned rect that a fill of `rect` with corners rounded by `rounding` (pixels)
    /// covers fully, anti-aliased edges and corners left out; empty for a rect too small.
    static UiRect SolidCore(const UiRect& rect, float rounding);
    /// Fills `rect` with corners rounded by `rounding` in `color` as ImDrawList::AddRectFilled
    /// does, with the same vertices along every edge, but leaves the fill out inside `hole`
    /// (clipped to the rect's solid core): for a layer that something opaque covers straight
    /// after, since software GL pays for every blended pixel. Pixels outside the hole come out
    /// exactly as before. Returns whether the hole was left out; an empty one, or one the
    /// triangulation cannot go around, fills it all.
    static bool FillRectAround(ImDrawList& list, const UiRect& rect, float rounding, unsigned color,
                               const UiRect& hole);
};

}  // namespace lockhaul
