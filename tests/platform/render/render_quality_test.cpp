/*
 * Checks how an engine quality level and a window size become the RenderQuality that the renderer
 * works from. One test walks the levels of Application and compares neighbours, one switches the
 * current level, and one feeds hand-made levels with extreme values. The current level and the
 * log's echo are global, so the test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/application.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/render_quality.hpp"

namespace lockhaul {
namespace {

TEST(RenderQualityTest, EachEngineLevelChangesTheRenderer) {
    const auto& levels = Application::QualityLevels();
    ASSERT_EQ(levels.size(), 4u);
    for (size_t i = 0; i < levels.size(); ++i) {
        const RenderQuality q = RenderQuality::For(levels[i], 1280, 720);
        // The width is rounded and not cut off, so the expectation uses lround in the same way.
        const int expectedWidth = static_cast<int>(std::lround(1280 * levels[i].resolutionScale));
        EXPECT_EQ(q.targetWidth, expectedWidth) << levels[i].name;
        EXPECT_EQ(q.shadows, levels[i].shadows) << levels[i].name;
        EXPECT_FLOAT_EQ(q.drawDistance, levels[i].drawDistance) << levels[i].name;
        if (q.shadows) {
            EXPECT_EQ(q.shadowMapSize, levels[i].shadowMapSize) << levels[i].name;
            EXPECT_GT(q.shadowDistance, 0.0f);
            EXPECT_LE(q.shadowDistance, q.drawDistance);
        }
        if (i > 0) {
            // Levels are compared with the one before, so their order in the list, from lowest to
            // highest, is part of what is tested.
            const RenderQuality lower = RenderQuality::For(levels[i - 1], 1280, 720);
            // A higher level never draws less.
            EXPECT_GE(q.targetWidth, lower.targetWidth) << levels[i].name;
            EXPECT_GE(q.drawDistance, lower.drawDistance) << levels[i].name;
            EXPECT_GE(q.shadowMapSize, lower.shadowMapSize) << levels[i].name;
        }
    }
    // The lowest level renders a quarter of the pixels; the top level has shadows.
    EXPECT_EQ(RenderQuality::For(levels[0], 1280, 720).targetHeight, 360);
    EXPECT_TRUE(RenderQuality::For(levels[3], 1280, 720).shadows);
}

TEST(RenderQualityTest, CurrentFollowsTheEngineLevel) {
    Log::SetEcho(false);
    // Remembered so that tests running later in the same process find the level they would have
    // had.
    const int before = Application::GetQualityLevel();
    Application::SetQualityLevel(0);
    EXPECT_FALSE(RenderQuality::Current(800, 600).shadows);
    EXPECT_EQ(RenderQuality::Current(800, 600).targetWidth, 400);
    Application::SetQualityLevel(3);
    EXPECT_TRUE(RenderQuality::Current(800, 600).shadows);
    EXPECT_EQ(RenderQuality::Current(800, 600).targetWidth, 800);
    Application::SetQualityLevel(before);
    Log::SetEcho(true);
}

TEST(RenderQualityTest, OddLevelValuesAreMadeSafe) {
    struct Case {
        QualityLevel level;
        int width, height;
        RenderQuality expected;
    };
    // The expected fields are width, height, shadows, map size, draw distance and shadow distance.
    // A scale above 1 or NaN counts as 1, a NaN draw distance becomes 0, and a window of no size
    // still gives a 1x1 target. A map of 1500 becomes 1024, and a map size of 0 turns shadows off.
    // Shadows reach 90 m at most, or the draw distance if that is shorter, as with 50; a draw
    // distance of 0 does not shorten them.
    const Case cases[] = {
        // Scale below a quarter, a window of no size.
        {{"tiny", 0.01f, false, 0, 100}, 0, -5, {1, 1, false, 0, 100, 0}},
        {{"over", 3.0f, false, 0, 100}, 640, 480, {640, 480, false, 0, 100, 0}},
        {{"nan", NAN, false, 0, NAN}, 640, 480, {640, 480, false, 0, 0, 0}},
        // Shadow map sizes round down to a power of two within 256..4096.
        {{"odd map", 1, true, 1500, 500}, 100, 100, {100, 100, true, 1024, 500, 90}},
        {{"huge map", 1, true, 100000, 50}, 100, 100, {100, 100, true, 4096, 50, 50}},
        {{"small map", 1, true, 3, 0}, 100, 100, {100, 100, true, 256, 0, 90}},
        {{"no map", 1, true, 0, 300}, 100, 100, {100, 100, false, 0, 300, 0}},
    };
    for (const Case& c : cases) {
        const RenderQuality q = RenderQuality::For(c.level, c.width, c.height);
        EXPECT_EQ(q.targetWidth, c.expected.targetWidth) << c.level.name;
        EXPECT_EQ(q.targetHeight, c.expected.targetHeight) << c.level.name;
        EXPECT_EQ(q.shadows, c.expected.shadows) << c.level.name;
        EXPECT_EQ(q.shadowMapSize, c.expected.shadowMapSize) << c.level.name;
        EXPECT_FLOAT_EQ(q.drawDistance, c.expected.drawDistance) << c.level.name;
        EXPECT_FLOAT_EQ(q.shadowDistance, c.expected.shadowDistance) << c.level.name;
    }
}

}  // namespace
}  // namespace lockhaul
