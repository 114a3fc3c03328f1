#include "platform/render/ui_painter.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "platform/engine/log.hpp"
#include "platform/render/ui_fonts.hpp"

namespace lockhaul {
namespace {

// The real fonts, baked once for the suite (no GL needed for the atlas).
class RenderUiPainterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Log::SetEcho(false);
        atlas_ = new ImFontAtlas();
        fonts_ = new UiFonts();
        realFont_ = fonts_->Load(*atlas_);
        Log::SetEcho(true);
    }
    static void TearDownTestSuite() {
        delete fonts_;
        delete atlas_;
    }
    static const ImFont& Font() { return *fonts_->Pick(32, false); }
    static float Width(std::string_view text) {
        return Font().CalcTextSizeA(32, 1e9f, 0, text.data(), text.data() + text.size()).x;
    }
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
        joined += (i ? " " : "") + part;
        if (i > 0) {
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
    EXPECT_EQ(LineText(text, lines[1]), "");
    EXPECT_EQ(LineText(text, lines[2]), "Locked");
    const auto empty = UiPainter::LayoutText(Font(), 32, "", {10, 20, 100, 100}, 2, 1);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_FLOAT_EQ(empty[0].width, 0);
    EXPECT_FLOAT_EQ(empty[0].position.x, 110);
    // A word wider than the rect still makes progress, one piece per line.
    const auto narrow = UiPainter::LayoutText(Font(), 32, "WWWW", {0, 0, 5, 100}, 0, 0);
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
    const Case cases[] = {
        {{100, 100, 600, 400}, 1, 14}, {{100, 100, 600, 400}, 0.5f, 7}, {{0, 0, 1920, 1080}, 1, 0},
        {{0, 900, 1920, 180}, 1, 0},   {{100, 100, 40, 20}, 1, 5},      {{100, 100, 0, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(UiPainter::PanelRounding(c.rect, c.scale, 1920, 1080), c.rounding)
            << c.rect.width << "x" << c.rect.height;
    }
}

}  // namespace
}  // namespace lockhaul
