// Checks the committed surface textures under assets/textures and the materials that use them:
// size, that each has a picture in it, that tiling ones meet themselves at the edges, and the
// features each must show. The files come from tools/make_textures; when a check fails, fix the
// generator and regenerate rather than editing the expectations.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/render/material.hpp"
#include "platform/render/texture.hpp"

namespace lockhaul {
namespace {

// Brightness of one pixel from 0 to 255, taken from its first three bytes; the fourth is ignored.
// Coordinates past the right or bottom edge wrap, so in a 64-wide texture x = 64 reads column 0.
// Pass no negative ones: -1 % 64 stays -1.
double Luma(const Texture& t, int x, int y) {
    const unsigned char* p =
        &t.pixels()[static_cast<size_t>((((y % t.height()) * t.width()) + x % t.width()) * 4)];
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

// The luma step from the last column to the first (where it repeats) against the mean step
// between neighbouring columns inside it.
double SeamRatio(const Texture& t) {
    double seam = 0, inside = 0;
    for (int y = 0; y < t.height(); ++y) {
        seam += std::abs(Luma(t, t.width() - 1, y) - Luma(t, 0, y));
        for (int x = 0; x + 1 < t.width(); ++x) {
            inside += std::abs(Luma(t, x, y) - Luma(t, x + 1, y));
        }
    }
    // Both sides are sums over the same rows, so the height cancels out. With 64 rows and inner
    // steps of 2 the divisor is 128; an edge step of 5 gives 320 / 128 = 2.5. The floor of 1.0
    // keeps an image without horizontal changes from dividing by zero.
    return seam / std::max(inside / (t.width() - 1), 1.0);
}

// Standard deviation of the luma, gathered in one pass as the mean of squares minus the square of
// the mean. Half the pixels at 100 and half at 120 give 12200 - 12100 = 100, a spread of 10.
double Spread(const Texture& t) {
    double sum = 0, squares = 0;
    const double n = static_cast<double>(t.width()) * t.height();
    for (int y = 0; y < t.height(); ++y) {
        for (int x = 0; x < t.width(); ++x) {
            const double l = Luma(t, x, y);
            sum += l;
            squares += l * l;
        }
    }
    // Rounding can leave a flat image's variance a hair below zero, and its root would be NaN
    // without the clamp.
    return std::sqrt(std::max(squares / n - (sum / n) * (sum / n), 0.0));
}

// Takes the rectangle as fractions, so the same numbers fit any texture size. Bounds are truncated
// and the end is left out: at width 256, 0.16 to 0.34 covers columns 40 to 86. A rectangle without
// pixels gives 0.
double MeanLuma(const Texture& t, double u0, double v0, double u1, double v1) {
    double sum = 0;
    int count = 0;
    for (int y = static_cast<int>(v0 * t.height()); y < static_cast<int>(v1 * t.height()); ++y) {
        for (int x = static_cast<int>(u0 * t.width()); x < static_cast<int>(u1 * t.width()); ++x) {
            sum += Luma(t, x, y);
            ++count;
        }
    }
    return sum / std::max(count, 1);
}

// Reports a failed load but still returns the null pointer, since gtest's ASSERT macros need a
// function that returns void.
std::shared_ptr<Texture> Load(const std::string& name) {
    std::string error;
    auto texture = Texture::LoadAsset(name, error);
    EXPECT_TRUE(texture) << name << ": " << error;
    return texture;
}

struct TextureCase {
    const char* name;
    bool tiles;  // repeated across a surface: its edges must meet without a seam
};

void PrintTo(const TextureCase& c, std::ostream* out) {
    *out << c.name << (c.tiles ? " (tiles)" : "");
}

class TextureAssetTest : public ::testing::TestWithParam<TextureCase> {};

TEST_P(TextureAssetTest, IsASquarePowerOfTwoPictureThatTilesWhereItRepeats) {
    const TextureCase& c = GetParam();
    const auto texture = Load(c.name);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), texture->height());
    EXPECT_GE(texture->width(), 64);
    EXPECT_LE(texture->width(), 256) << "small enough for a phone";
    // A power of two shares no bit with the number below it: 128 & 127 is 0, while 96 & 95 is 64.
    EXPECT_EQ(texture->width() & (texture->width() - 1), 0) << "a power of two, for mipmaps";
    EXPECT_GT(Spread(*texture), 6.0) << "a flat colour is not a texture";
    if (c.tiles) {
        EXPECT_LT(SeamRatio(*texture), 2.5) << "a visible seam where it repeats";
    }
}

// The texture names double as test names, so a new row may use only letters, digits and
// underscores and must not repeat a name.
INSTANTIATE_TEST_SUITE_P(
    Committed, TextureAssetTest,
    ::testing::Values(TextureCase{"asphalt", true}, TextureCase{"pavement", true},
                      TextureCase{"grass", true}, TextureCase{"wall_stone", true},
                      TextureCase{"roof", true}, TextureCase{"fence", true},
                      TextureCase{"container", true}, TextureCase{"sky_clouds", true},
                      TextureCase{"crate", false}, TextureCase{"facade_town", false},
                      TextureCase{"facade_village", false}, TextureCase{"facade_industrial", false},
                      TextureCase{"facade_prison", false}),
    [](const ::testing::TestParamInfo<TextureCase>& row) { return std::string(row.param.name); });

TEST(TextureAssetFeatures, FacadesHaveWindowsAboveAndADoorBelowEachInItsDistrictsColours) {
    std::vector<std::shared_ptr<Texture>> facades;
    for (const char* name :
         {"facade_town", "facade_village", "facade_industrial", "facade_prison"}) {
        const auto facade = Load(name);
        ASSERT_TRUE(facade);
        // The upper windows' panes differ from the wall between them.
        const double pane = MeanLuma(*facade, 0.16, 0.14, 0.34, 0.22);
        const double wall = MeanLuma(*facade, 0.42, 0.14, 0.58, 0.34);
        EXPECT_GT(std::abs(pane - wall), 15.0) << name << ": no window";
        // The door's leaf differs from the wall beside it.
        const double door = MeanLuma(*facade, 0.18, 0.80, 0.30, 0.95);
        const double beside = MeanLuma(*facade, 0.02, 0.60, 0.08, 0.95);
        EXPECT_GT(std::abs(door - beside), 15.0) << name << ": no door";
        facades.push_back(facade);
    }
    // Districts look different: their walls' average colours are apart.
    for (size_t i = 0; i < facades.size(); ++i) {
        for (size_t j = i + 1; j < facades.size(); ++j) {
            EXPECT_NE(facades[i]->pixels(), facades[j]->pixels());
            // Differing pixels alone could mean one changed byte, so the difference in wall
            // brightness and the difference in overall spread are added and must pass 3. Walls at
            // 120 and 121 with spreads of 20 and 23 give 1 + 3 = 4, which is enough.
            EXPECT_GT(std::abs(MeanLuma(*facades[i], 0.42, 0.14, 0.58, 0.34) -
                               MeanLuma(*facades[j], 0.42, 0.14, 0.58, 0.34)) +
                          std::abs(Spread(*facades[i]) - Spread(*facades[j])),
                      3.0)
                << i << " and " << j;
        }
    }
}

TEST(TextureAssetFeatures, TheSkysCloudsLeaveClearSkyBetweenThem) {
    const auto clouds = Load("sky_clouds");
    ASSERT_TRUE(clouds);
    int clear = 0, cloudy = 0;
    for (int y = 0; y < clouds->height(); ++y) {
        for (int x = 0; x < clouds->width(); ++x) {
            // Pixels between the two limits count as neither, so the shares need not add up to 1.
            // At 256 by 256, more than 16384 pixels must be dark and at least 3277 bright.
            const double l = Luma(*clouds, x, y);
            clear += l < 20 ? 1 : 0;
            cloudy += l > 160 ? 1 : 0;
        }
    }
    const double n = static_cast<double>(clouds->width()) * clouds->height();
    EXPECT_GT(clear / n, 0.25);
    EXPECT_GT(cloudy / n, 0.05);
}

TEST(TextureAssetFeatures, EachSurfaceHasAMaterialThatLoadsItsTexture) {
    Log::SetEcho(false);
    for (const char* name :
         {"asphalt", "pavement", "grass", "wall_stone", "roof", "crate", "fence", "container",
          "facade_town", "facade_village", "facade_industrial", "facade_prison"}) {
        std::string error;
        const auto material = Material::LoadAsset(name, error);
        ASSERT_TRUE(material) << name << ": " << error;
        ASSERT_TRUE(material->texture) << name;
        EXPECT_EQ(material->texture->width(), Load(name)->width()) << name;
        EXPECT_TRUE(material->lit) << name;
        EXPECT_FALSE(material->transparent()) << name;
    }
    Log::SetEcho(true);
}

}  // namespace
}  // namespace lockhaul
