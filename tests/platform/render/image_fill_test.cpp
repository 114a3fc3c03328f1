/*
 * Checks the two ways an image is partly filled: Cut shortens a rectangle and its texture
 * coordinates for strip fills, and RadialFan gives the points of a triangle fan for round ones.
 * Both work with y growing downwards, and the radial points lie in a unit square with its centre
 * first. Strips are compared value by value, fans by their end points and their area.
 */
#include "platform/render/image_fill.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace lockhaul {
namespace {

TEST(RenderImageFill, StripsCutTheRectAndItsTextureAlike) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        UiRect rect;
        Vec2 uvMin, uvMax;
    };
    const UiRect full{100, 200, 400, 50};
    // Origin 0 starts at the left or at the bottom, 1 at the opposite side. 0.4 of a height of 50
    // is 20, so a fill from the bottom starts at y = 200 + 50 - 20 = 230 and takes the texture
    // from 0.6 to 1. An amount of 7 is held to 1, NaN counts as 0, and None and Radial360 leave
    // the rectangle alone.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {100, 200, 100, 50}, {0, 0}, {0.25f, 1}},
        {FillMethod::Horizontal, 1, 0.25f, {400, 200, 100, 50}, {0.75f, 0}, {1, 1}},
        {FillMethod::Vertical, 0, 0.4f, {100, 230, 400, 20}, {0, 0.6f}, {1, 1}},
        {FillMethod::Vertical, 1, 0.4f, {100, 200, 400, 20}, {0, 0}, {1, 0.4f}},
        {FillMethod::Horizontal, 0, 7.0f, {100, 200, 400, 50}, {0, 0}, {1, 1}},
        {FillMethod::Horizontal, 0, NAN, {100, 200, 0, 50}, {0, 0}, {0, 1}},
        {FillMethod::None, 0, 0.1f, {100, 200, 400, 50}, {0, 0}, {1, 1}},
        {FillMethod::Radial360, 0, 0.1f, {100, 200, 400, 50}, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        UiRect rect = full;
        // Cut changes its arguments in place, so each case starts from fresh copies.
        Vec2 uvMin(0, 0), uvMax(1, 1);
        ImageFill::Cut(c.method, c.origin, c.amount, rect, uvMin, uvMax);
        EXPECT_FLOAT_EQ(rect.x, c.rect.x) << static_cast<int>(c.method) << c.origin << c.amount;
        EXPECT_FLOAT_EQ(rect.y, c.rect.y) << static_cast<int>(c.method) << c.origin << c.amount;
        EXPECT_FLOAT_EQ(rect.width, c.rect.width) << static_cast<int>(c.method) << c.amount;
        EXPECT_FLOAT_EQ(rect.height, c.rect.height) << static_cast<int>(c.method) << c.amount;
        EXPECT_NEAR(uvMin.x, c.uvMin.x, 1e-6f);
        EXPECT_NEAR(uvMin.y, c.uvMin.y, 1e-6f);
        EXPECT_NEAR(uvMax.x, c.uvMax.x, 1e-6f);
        EXPECT_NEAR(uvMax.y, c.uvMax.y, 1e-6f);
    }
}

// Twice the area of a fan (shoelace over the rim, the centre as the shared corner).
float FanArea(const std::vector<Vec2>& fan) {
    float area = 0;
    // Written as i + 1 < size because on an empty fan size() - 1 would wrap round to a huge
    // number.
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        const Vec2 a = fan[i] - fan[0], b = fan[i + 1] - fan[0];
        area += std::abs(a.x * b.y - a.y * b.x);
    }
    // Each cross product is twice a triangle's area, so the halved sum is the area itself, 1 for
    // the whole unit square.
    return area / 2;
}

TEST(RenderImageFill, RadialFillsSweepFromTheirOriginTheRightWay) {
    // A quarter from the bottom, clockwise on the screen, covers the lower-left quarter.
    const auto quarter = ImageFill::RadialFan(0, 0.25f, true);
    ASSERT_GE(quarter.size(), 3u);
    EXPECT_EQ(quarter.front(), Vec2(0.5f, 0.5f));
    EXPECT_NEAR(quarter[1].x, 0.5f, 1e-5f);
    EXPECT_NEAR(quarter[1].y, 1.0f, 1e-5f);
    EXPECT_NEAR(quarter.back().x, 0.0f, 1e-5f);
    EXPECT_NEAR(quarter.back().y, 0.5f, 1e-5f);
    // The area shows that the corner (0, 1) is among the points: a straight cut from (0.5, 1) to
    // (0, 0.5) would cover only 0.125.
    EXPECT_NEAR(FanArea(quarter), 0.25f, 1e-5f);
    // Counter-clockwise from the top, a quarter ends at the left edge's middle too.
    const auto other = ImageFill::RadialFan(2, 0.25f, false);
    EXPECT_NEAR(other[1].y, 0.0f, 1e-5f);
    EXPECT_NEAR(other.back().x, 0.0f, 1e-5f);
    EXPECT_NEAR(FanArea(other), 0.25f, 1e-5f);
    // The whole fill covers the whole rect, every corner included exactly.
    EXPECT_NEAR(FanArea(ImageFill::RadialFan(1, 1.0f, true)), 1.0f, 1e-5f);
    EXPECT_NEAR(FanArea(ImageFill::RadialFan(3, 0.5f, true)), 0.5f, 1e-5f);
    EXPECT_TRUE(ImageFill::RadialFan(0, 0, true).empty());
    EXPECT_TRUE(ImageFill::RadialFan(0, NAN, true).empty());
    // An eighth from the bottom stops at the corner.
    const auto eighth = ImageFill::RadialFan(0, 0.125f, true);
    EXPECT_NEAR(eighth.back().x, 0.0f, 1e-5f);
    EXPECT_NEAR(eighth.back().y, 1.0f, 1e-5f);
    // An origin outside 0 to 3 must still give points inside the unit square.
    for (const Vec2& p : ImageFill::RadialFan(-7, 0.8f, true)) {
        EXPECT_GE(p.x, -1e-5f);
        EXPECT_LE(p.x, 1 + 1e-5f);
        EXPECT_GE(p.y, -1e-5f);
        EXPECT_LE(p.y, 1 + 1e-5f);
    }
}

}  // namespace
}  // namespace lockhaul
