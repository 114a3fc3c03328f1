/*
 * Pins down the picture measures on small synthetic pictures whose right answers can be worked out
 * by hand. Filled makes a picture of one colour and Paint overwrites a block of it. The tests then
 * ask for a measure over part of the picture, so a pixel wrongly taken from outside the region
 * shifts the result.
 */
#include "window/picture_checks.hpp"

#include <gtest/gtest.h>

namespace lockhaul::testing {
namespace {

Picture Filled(int w, int h, Rgb colour) {
    Picture picture{w, h, {}};
    for (int i = 0; i < w * h; ++i) {
        picture.rgba.insert(picture.rgba.end(), {static_cast<unsigned char>(colour.r),
                                                 static_cast<unsigned char>(colour.g),
                                                 static_cast<unsigned char>(colour.b), 255});
    }
    return picture;
}

// x1 and y1 are exclusive and nothing is clipped, so the block must lie inside the picture. Alpha
// keeps its old value.
void Paint(Picture& picture, int x0, int y0, int x1, int y1, Rgb colour) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            unsigned char* p = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
            p[0] = static_cast<unsigned char>(colour.r);
            p[1] = static_cast<unsigned char>(colour.g);
            p[2] = static_cast<unsigned char>(colour.b);
        }
    }
}

TEST(WindowPictureChecks, ABlankPictureShowsNothing) {
    const Picture blank = Filled(64, 32, {20, 20, 26});
    EXPECT_NEAR(blank.LumaSpread(), 0, 1e-3);
    EXPECT_DOUBLE_EQ(blank.EdgeShare({}), 0);
    EXPECT_DOUBLE_EQ(blank.ShareUnlike({}, {{20, 20, 26}}), 0);
    // Red alone is off, by 180; one channel beyond the tolerance makes a pixel unlike.
    EXPECT_DOUBLE_EQ(blank.ShareUnlike({}, {{200, 20, 26}}), 1);
}

TEST(WindowPictureChecks, MeasuresSeeOnlyTheirRegion) {
    Picture picture = Filled(100, 100, {0, 0, 0});
    // Stripes in the left half: edges and spread there, none in the right half.
    for (int x = 0; x < 50; x += 4) {
        Paint(picture, x, 0, x + 2, 100, {255, 255, 255});
    }
    EXPECT_GT(picture.EdgeShare({0, 0, 0.5f, 1}), 0.4);
    // Column 49 is white and column 50 black, so a pair reaching across the region's left border
    // would count as an edge here.
    EXPECT_DOUBLE_EQ(picture.EdgeShare({0.5f, 0, 1, 1}), 0);
    EXPECT_GT(picture.LumaSpread({0, 0, 0.5f, 1}), 100);
    EXPECT_NEAR(picture.LumaSpread({0.5f, 0, 1, 1}), 0, 1e-3);
    // Thirteen stripes of two columns start at 0, 4, up to 48: 26 of 50 columns are white, 0.52.
    EXPECT_NEAR(picture.ShareUnlike({0, 0, 0.5f, 1}, {{0, 0, 0}}), 0.52, 1e-9);
    EXPECT_DOUBLE_EQ(picture.EdgeShare({0.7f, 0.7f, 0.2f, 0.2f}), 0) << "an empty region";
}

TEST(WindowPictureChecks, MeanAndDifferenceStayInTheirRegion) {
    Picture a = Filled(100, 100, {10, 20, 30});
    Picture b = a;
    Paint(b, 50, 0, 100, 100, {70, 80, 90});
    const Rgb left = b.Mean({0, 0, 0.5f, 1}), whole = b.Mean();
    EXPECT_EQ(left.r, 10);
    // Half the pixels have green 20 and half 80, which averages to 50.
    EXPECT_EQ(whole.g, 50);
    EXPECT_DOUBLE_EQ(a.MeanDifference(b, {0, 0, 0.5f, 1}), 0);
    EXPECT_DOUBLE_EQ(a.MeanDifference(b, {0.5f, 0, 1, 1}), 60);
    EXPECT_DOUBLE_EQ(a.MeanDifference(Filled(10, 10, {0, 0, 0})), 255) << "sizes differ";
}

}  // namespace
}  // namespace lockhaul::testing
