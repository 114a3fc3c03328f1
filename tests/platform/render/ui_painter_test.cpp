/*
 * Checks how interface text is laid out and how panels and their shadows become triangles, all
 * without a GL context. The text tests share one baked font atlas and compare the lines LayoutText
 * returns with positions worked out from the same font. The fill tests record shapes into a bare
 * draw list, rasterise its triangles in software, and compare picture and drawn area with a plain
 * reference drawing. Reference and tested version use the same list in turn, so the list is reset
 * between them.
 */
#include "platform/render/ui_painter.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/render/gpu_cache.hpp"
#include "platform/render/ui_fonts.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_element.hpp"

namespace lockhaul {
namespace {

// The real fonts, baked once for the suite (no GL needed for the atlas).
class RenderUiPainterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Log::SetEcho(false);
        atlas_ = new ImFontAtlas();
        fonts_ = new UiFonts();
        // The result is kept instead of being asserted here, so that the first test can report a
        // missing font package with a readable message.
        realFont_ = fonts_->Load(*atlas_);
        Log::SetEcho(true);
    }
    static void TearDownTestSuite() {
        // The atlas owns the ImFont objects that fonts_ hands out, so fonts_ goes first and the
        // atlas last.
        delete fonts_;
        delete atlas_;
    }
    // Pick returns null while no font has been loaded, so this relies on SetUpTestSuite having
    // run.
    static const ImFont& Font() { return *fonts_->Pick(32, false); }
    // Measures one unwrapped line at 32 pixels: the maximum width of 1e9 is out of reach, and a
    // wrap width of 0 turns wrapping off.
    static float Width(std::string_view text) {
        return Font().CalcTextSizeA(32, 1e9f, 0, text.data(), text.data() + text.size()).x;
    }
    // A Line stores begin and end as offsets, so this needs the very text that was given to
    // LayoutText.
    static std::string LineText(std::string_view text, const UiPainter::Line& line) {
        return std::string(text.substr(line.begin, line.end - line.begin));
    }

    static inline ImFontAtlas* atlas_ = nullptr;
    static inline UiFonts* fonts_ = nullptr;
    static inline bool realFont_ = false;
};

TEST_F(RenderUiPainterTest, TheInterfaceFontIsDejaVuBakedLargeEnough) {
    ASSERT_TRUE(realFont_) << "fonts-dejavu-core is one of the build's packages";
    EXPECT_FALSE(UiFonts::Find("DejaVuSans-Bold.ttf").empty());
    for (float size : {8.0f, 20.0f, 21.0f, 64.0f}) {
        // The bake must be no smaller than the size asked for, so that glyphs are shrunk and not
        // blurred by enlarging.
        EXPECT_GE(fonts_->Pick(size, false)->FontSize, size);
        EXPECT_GE(fonts_->Pick(size, true)->FontSize, size);
    }
    EXPECT_EQ(fonts_->Pick(500, false)->FontSize, 80.0f) << "bigger text scales the largest bake";
    EXPECT_NE(fonts_->Pick(30, true), fonts_->Pick(30, false));
    UiFonts empty;
    EXPECT_EQ(empty.Pick(12, false), nullptr);
}

TEST_F(RenderUiPainterTest, OneLineSitsWhereItsAlignmentSays) {
    const UiRect rect{100, 50, 600, 200};
    const std::string text = "Start";
    // Measured with the same font, so the expected positions below hold without fixed glyph
    // widths.
    const float w = Width(text);
    struct Case {
        int horizontal, vertical;
        Vec2 position;
    };
    const Case cases[] = {
        {0, 0, {100, 50}},       {1, 0, {100 + (600 - w) / 2, 50}},
        {2, 0, {700 - w, 50}},   {1, 1, {100 + (600 - w) / 2, 50 + (200 - 32) / 2.0f}},
        {0, 2, {100, 250 - 32}},
    };
    for (const Case& c : cases) {
        const auto lines = UiPainter::LayoutText(Font(), 32, text, rect, c.horizontal, c.vertical);
        ASSERT_EQ(lines.size(), 1u);
        // Just over half a pixel of tolerance leaves room for a position rounded to a whole pixel.
        EXPECT_NEAR(lines[0].position.x, c.position.x, 0.51f) << c.horizontal << c.vertical;
        EXPECT_NEAR(lines[0].position.y, c.position.y, 0.51f) << c.horizontal << c.vertical;
        EXPECT_NEAR(lines[0].width, w, 1e-3f);
    }
}

TEST_F(RenderUiPainterTest, LongTextWrapsBetweenWordsInsideTheRect) {
    const std::string text =
        "Take the prisoners from the Central Jail to the Courthouse. Keep the cargo on board.";
    const UiRect rect{0, 0, 420, 300};
    const auto lines = UiPainter::LayoutText(Font(), 32, text, rect, 1, 1);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].width, rect.width + 0.5f) << i;
        const std::string part = LineText(text, lines[i]);
        EXPECT_NE(part.front(), ' ') << i;
        EXPECT_NE(part.back(), ' ') << i;
        // The space at a wrap belongs to neither line. Putting one back between the parts must
        // therefore rebuild the text exactly, which catches characters lost or repeated at a
        // break.
        joined += (i ? " " : "") + part;
        if (i > 0) {
            // Lines are spaced by the font size itself, with no extra leading.
            EXPECT_FLOAT_EQ(lines[i].position.y - lines[i - 1].position.y, 32) << i;
        }
    }
    EXPECT_EQ(joined, text);
    // The block is centred vertically as a whole.
    const float top = lines.front().position.y, bottom = lines.back().position.y + 32;
    EXPECT_NEAR(top - rect.y, rect.yMax() - bottom, 1.0f);
}

TEST_F(RenderUiPainterTest, NewlinesBreakAndEmptyTextIsOneEmptyLine) {
    const std::string text = "Level 3\n\nLocked";
    const auto lines = UiPainter::LayoutText(Font(), 32, text, {0, 0, 800, 100}, 0, 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(LineText(text, lines[0]), "Level 3");
    // Two newlines in a row enclose a line whose begin equals its end; it is kept, so blank lines
    // take up height.
    EXPECT_EQ(LineText(text, lines[1]), "");
    EXPECT_EQ(LineText(text, lines[2]), "Locked");
    const auto empty = UiPainter::LayoutText(Font(), 32, "", {10, 20, 100, 100}, 2, 1);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_FLOAT_EQ(empty[0].width, 0);
    // With width 0, right alignment puts the line on the rect's right edge: 10 + 100 = 110.
    EXPECT_FLOAT_EQ(empty[0].position.x, 110);
    // A word wider than the rect still makes progress, one piece per line.
    const auto narrow = UiPainter::LayoutText(Font(), 32, "WWWW", {0, 0, 5, 100}, 0, 0);
    // One W is already wider than 5 pixels, so each of the four letters gets its own line.
    EXPECT_EQ(narrow.size(), 4u);
    // No rect width: no wrapping at all.
    EXPECT_EQ(
        UiPainter::LayoutText(Font(), 32, text.substr(0, 7) + " and more words", {0, 0, 0, 0}, 0, 0)
            .size(),
        1u);
}

TEST_F(RenderUiPainterTest, PanelsAreRoundedExceptScreenCoveringOnes) {
    struct Case {
        UiRect rect;
        float scale;
        float rounding;
    };
    // The radius follows the scale: 14 at scale 1 and 7 at 0.5. A strip as wide as the 1920 screen
    // gets 0 although it is just 180 high. A small 40 x 20 panel is held to 5 so that its corners
    // fit, and an empty rect gives 0.
    const Case cases[] = {
        {{100, 100, 600, 400}, 1, 14}, {{100, 100, 600, 400}, 0.5f, 7}, {{0, 0, 1920, 1080}, 1, 0},
        {{0, 900, 1920, 180}, 1, 0},   {{100, 100, 40, 20}, 1, 5},      {{100, 100, 0, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(UiPainter::PanelRounding(c.rect, c.scale, 1920, 1080), c.rounding)
            << c.rect.width << "x" << c.rect.height;
    }
}

// A draw list as ImGui sets one up for a frame, anti-aliased fills on, with no context.
class RenderUiFillTest : public ::testing::Test {
protected:
    RenderUiFillTest() : list_(&shared_) {
        shared_.SetCircleTessellationMaxError(0.30f);
        // The reset below copies InitialFlags into the list, so the flag must be set before it.
        shared_.InitialFlags = ImDrawListFlags_AntiAliasedFill;
        list_._ResetForNewFrame();
    }

    // Side of the square test picture. Shapes have to stay inside it, because whatever lies
    // outside is not sampled and so not compared.
    static constexpr int kSize = 96;
    using Pixels = std::vector<std::array<float, 3>>;

    // The list's triangles blended over black in order, source alpha over, each pixel sampled
    // just off its centre (so no centre lies on a shared edge), as GL draws the interface.
    static Pixels Composite(const ImDrawList& list) {
        Pixels image(kSize * kSize, {0, 0, 0});
        for (int t = 0; t + 2 < list.IdxBuffer.Size; t += 3) {
            const ImDrawVert* v[3];
            for (int i = 0; i < 3; ++i) {
                v[i] = &list.VtxBuffer[list.IdxBuffer[t + i]];
            }
            // Twice the signed area. Dividing by it below makes the weights positive inside the
            // triangle whichever way it winds; a triangle of zero area covers no pixel and would
            // divide by zero.
            const float area = Cross(v[0]->pos, v[1]->pos, v[2]->pos);
            if (area == 0) {
                continue;
            }
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    // The two offsets differ so that a 45-degree edge through the pixel centres is
                    // missed too, not just upright and level edges. A sample on a shared edge
                    // would be blended twice.
                    const ImVec2 p(x + 0.5f + 1e-3f, y + 0.5f + 2e-3f);
                    const float w0 = Cross(v[1]->pos, v[2]->pos, p) / area;
                    const float w1 = Cross(v[2]->pos, v[0]->pos, p) / area;
                    const float w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) {
                        continue;
                    }
                    // Interpolates one colour channel between the three corners. This reproduces
                    // the soft edge of anti-aliased fills, where alpha falls to 0 at the outer
                    // vertices.
                    auto channel = [&](int shift) {
                        auto c = [&](int i) { return (v[i]->col >> shift & 0xFF) / 255.0f; };
                        return w0 * c(0) + w1 * c(1) + w2 * c(2);
                    };
                    const float alpha = channel(IM_COL32_A_SHIFT);
                    std::array<float, 3>& pixel = image[y * kSize + x];
                    const int shifts[3] = {IM_COL32_R_SHIFT, IM_COL32_G_SHIFT, IM_COL32_B_SHIFT};
                    for (int c = 0; c < 3; ++c) {
                        // For example, black at alpha 54 / 255 = 0.21 over a grey of 0.6 leaves
                        // 0.6 * 0.79 = 0.47.
                        pixel[c] = channel(shifts[c]) * alpha + pixel[c] * (1 - alpha);
                    }
                }
            }
        }
        return image;
    }
    // The pixels the list's triangles cover, overlaps counted as often as they are drawn.
    static float DrawnArea(const ImDrawList& list) {
        float sum = 0;
        for (int t = 0; t + 2 < list.IdxBuffer.Size; t += 3) {
            // The absolute value keeps triangles of opposite winding from cancelling each other
            // out; Cross gives twice the area, hence the halving.
            sum += std::fabs(Cross(list.VtxBuffer[list.IdxBuffer[t]].pos,
                                   list.VtxBuffer[list.IdxBuffer[t + 1]].pos,
                                   list.VtxBuffer[list.IdxBuffer[t + 2]].pos)) /
                   2;
        }
        return sum;
    }
    // Twice the signed area of the triangle a, b, c, with the sign giving the winding. For (0,0),
    // (4,0), (0,3) it is 4 * 3 - 0 * 0 = 12, an area of 6.
    static float Cross(const ImVec2& a, const ImVec2& b, const ImVec2& c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    }

    // Declared before list_ because members are built in this order and the list keeps a pointer
    // to it.
    ImDrawListSharedData shared_;
    ImDrawList list_;
};

// A shadow or bevel layer left out under the opaque panel drawn over it: the picture is the same
// to the last bit of colour, and the pixels drawn fewer.
TEST_F(RenderUiFillTest, ALayerWithAHoleLooksTheSameUnderAnOpaqueCover) {
    struct Case {
        const char* name;
        UiRect layer;
        float layerRounding;
        UiRect cover;
        float coverRounding;
        bool saves;
    };
    // In the last three cases no hole can be cut, so the layer must come out with its full area.
    const Case cases[] = {
        {"shadow dropped below", {8, 14, 70, 60}, 17, {14, 10, 58, 48}, 14, true},
        {"bevel a strip below", {10, 25, 60, 40}, 12, {10, 20, 60, 40}, 12, true},
        {"rounding past the half", {20, 20, 60, 40}, 30, {22, 22, 56, 36}, 30, true},
        {"square corners, a plain quad", {5, 5, 80, 80}, 0, {20, 20, 50, 50}, 0, false},
        {"cover off to one side", {10, 10, 40, 40}, 8, {45, 45, 40, 40}, 8, false},
        {"cover too small for a core", {10, 10, 60, 60}, 10, {40, 40, 3, 3}, 1, false},
    };
    for (const Case& c : cases) {
        const ImU32 shadow = IM_COL32(0, 0, 0, 54), panel = IM_COL32(200, 120, 40, 255);
        list_._ResetForNewFrame();
        list_.AddRectFilled(ImVec2(c.layer.x, c.layer.y), ImVec2(c.layer.xMax(), c.layer.yMax()),
                            shadow, c.layerRounding);
        // Taken before the cover is added, so the two areas compare the layer alone.
        const float fullArea = DrawnArea(list_);
        list_.AddRectFilled(ImVec2(c.cover.x, c.cover.y), ImVec2(c.cover.xMax(), c.cover.yMax()),
                            panel, c.coverRounding);
        const Pixels expected = Composite(list_);

        list_._ResetForNewFrame();
        // The hole is the cover's solid core and not its whole rect: at the rounded corners and
        // soft edges the layer still shows through, and a hole there would change the picture.
        UiPainter::FillRectAround(list_, c.layer, c.layerRounding, shadow,
                                  UiPainter::SolidCore(c.cover, c.coverRounding));
        const float aroundArea = DrawnArea(list_);
        list_.AddRectFilled(ImVec2(c.cover.x, c.cover.y), ImVec2(c.cover.xMax(), c.cover.yMax()),
                            panel, c.coverRounding);
        const Pixels actual = Composite(list_);

        int differing = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            for (int ch = 0; ch < 3; ++ch) {
                // Counts channels, not pixels. The tolerance is far below one 8-bit step, which is
                // about 0.0039.
                differing += std::fabs(expected[i][ch] - actual[i][ch]) > 1e-4f;
            }
        }
        EXPECT_EQ(differing, 0) << c.name;
        if (c.saves) {
            const UiRect cut = UiPainter::SolidCore(c.cover, c.coverRounding);
            // The hole is also limited by the layer's own core, so the saving can be less than the
            // cover's whole core; half of it is asked for.
            EXPECT_LT(aroundArea, fullArea - 0.5f * cut.width * cut.height) << c.name;
        } else {
            EXPECT_FLOAT_EQ(aroundArea, fullArea) << c.name;
        }
    }
}

// The band around the hole is a proper triangulation: its triangles wind one way and together
// cover the fill's area less the hole's, once, so nothing is drawn twice or missed.
TEST_F(RenderUiFillTest, TheBandCoversTheFillLessTheHoleOnce) {
    struct Case {
        UiRect rect;
        float rounding;
        UiRect hole;
    };
    const Case cases[] = {
        {{0, 0, 300, 120}, 14, {10, 10, 280, 100}},
        {{-9, -3, 318, 138}, 23, {4, 4, 292, 112}},  // a shadow's outer layer around a panel
        {{0, 5, 200, 60}, 14, {0, 0, 200, 60}},      // a bevel and its button
        {{0, 0, 40, 400}, 6, {5, 5, 30, 390}},
    };
    for (const Case& c : cases) {
        list_._ResetForNewFrame();
        list_.AddRectFilled(ImVec2(c.rect.x, c.rect.y), ImVec2(c.rect.xMax(), c.rect.yMax()),
                            IM_COL32_WHITE, c.rounding);
        // An anti-aliased fill has two vertices for each outline point, and its inner fan comes
        // first in the index buffer. With 32 vertices there are 16 points and a fan of 14
        // triangles.
        const int fanTriangles = list_.VtxBuffer.Size / 2 - 2;
        float fan = 0;
        for (int t = 0; t < fanTriangles * 3; t += 3) {
            fan += Cross(list_.VtxBuffer[list_.IdxBuffer[t]].pos,
                         list_.VtxBuffer[list_.IdxBuffer[t + 1]].pos,
                         list_.VtxBuffer[list_.IdxBuffer[t + 2]].pos);
        }

        list_._ResetForNewFrame();
        UiPainter::FillRectAround(list_, c.rect, c.rounding, IM_COL32_WHITE, c.hole);
        // Four vertices are the hole's corners and the rest are pairs, one pair for each outline
        // point. With 16 points that is 36 vertices, then 96 indices of soft edge followed by 3 *
        // 20 = 60 for the band. The assertion guards this layout because the loop below starts at
        // 6 * points.
        const int points = (list_.VtxBuffer.Size - 4) / 2;
        ASSERT_EQ(list_.IdxBuffer.Size, 6 * points + 3 * (points + 4)) << c.rect.width;
        const UiRect core = UiPainter::SolidCore(c.rect, c.rounding);
        // The hole counts as far as it overlaps the fill's own core. In the bevel case the hole
        // starts at y 0 but the fill at y 5, so the part sticking out must not be subtracted.
        const float holeArea =
            std::max(0.0f, std::min(core.xMax(), c.hole.xMax()) - std::max(core.x, c.hole.x)) *
            std::max(0.0f, std::min(core.yMax(), c.hole.yMax()) - std::max(core.y, c.hole.y));
        float band = 0;
        for (int t = 6 * points; t < list_.IdxBuffer.Size; t += 3) {
            const float twice = Cross(list_.VtxBuffer[list_.IdxBuffer[t]].pos,
                                      list_.VtxBuffer[list_.IdxBuffer[t + 1]].pos,
                                      list_.VtxBuffer[list_.IdxBuffer[t + 2]].pos);
            // The fan's sign sets the winding the band has to follow; zero is allowed for
            // triangles that collapse to a line.
            EXPECT_GE(twice * (fan > 0 ? 1 : -1), 0) << c.rect.width << " at " << t;
            band += twice;
        }
        EXPECT_NEAR(std::fabs(band) / 2, std::fabs(fan) / 2 - holeArea, 0.05f) << c.rect.width;
    }
}

// A floating panel and its three-layer shadow painted, see-through as the driving screen's
// panels are or opaque as a dialog's: the picture is what the layers blended in turn give, to
// within one step of 8-bit colour, and fewer pixels are drawn.
TEST_F(RenderUiFillTest, APanelsShadowLooksTheSameBlendedOnceUnderIt) {
    GpuCache cache;
    // No font is loaded because the element is given no text.
    UiFonts fonts;
    const UiPainter::Context context{cache, fonts, 0, 400, 300, Vec2(0, 0)};
    for (float alpha : {0.72f, 1.0f}) {
        Image image;
        image.color = {0.13f, 0.16f, 0.2f, alpha};
        UiElement element;
        element.image = &image;
        element.scale = 0.5f;
        element.rect = {12, 10, 70, 60};

        // Grey behind, so the shadow has something to darken.
        list_._ResetForNewFrame();
        list_.AddRectFilled(ImVec2(0, 0), ImVec2(kSize, kSize), IM_COL32(150, 160, 170, 255));
        // Must use the same scale and screen size as the element and context given to Paint, or
        // the reference corners would differ.
        const float rounding = UiPainter::PanelRounding(element.rect, 0.5f, 400, 300);
        // Largest layer first, each moved 3 pixels down and its radius grown by the same amount as
        // its sides. The first spans x 7.5 to 86.5 and y 8.5 to 77.5. At panel alpha 0.72 a
        // layer's alpha is 18 * 0.72 = 12.96, cut to 12.
        for (float grow : {4.5f, 3.0f, 1.5f}) {
            list_.AddRectFilled(ImVec2(12 - grow, 10 - grow + 3), ImVec2(82 + grow, 70 + grow + 3),
                                IM_COL32(0, 0, 0, static_cast<int>(18 * alpha)), rounding + grow);
        }
        list_.AddRectFilled(ImVec2(12, 10), ImVec2(82, 70),
                            ImGui::ColorConvertFloat4ToU32(ImVec4(0.13f, 0.16f, 0.2f, alpha)),
                            rounding);
        const Pixels expected = Composite(list_);
        const float layeredArea = DrawnArea(list_);

        list_._ResetForNewFrame();
        list_.AddRectFilled(ImVec2(0, 0), ImVec2(kSize, kSize), IM_COL32(150, 160, 170, 255));
        UiPainter::Paint(list_, std::span<const UiElement>(&element, 1), context);
        const Pixels actual = Composite(list_);
        const float paintedArea = DrawnArea(list_);

        float worst = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::fabs(expected[i][c] - actual[i][c]));
            }
        }
        EXPECT_LE(worst * 255, 1.0f) << alpha;
        // 2 * 50 * 40 = 4000 pixels is what leaving out two of the three layers under a 50 x 40
        // middle of the panel would save.
        EXPECT_LT(paintedArea, layeredArea - 2 * 50 * 40) << alpha;
    }
}

}  // namespace
}  // namespace lockhaul
