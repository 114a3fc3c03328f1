/*
 * Checks loading sprites by name, from PNG files and from colour names that start with '#'. The
 * fixture writes small images into a temporary asset folder, and the tests load them back and
 * compare size, pixels or error text. Loading reports failure as a null sprite plus a message in
 * the caller's string. The PNG writer is compiled into this file with static linkage, so it cannot
 * clash with another copy at link time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/asset.hpp"
#include "platform/ui/sprite.hpp"
#include "support/temp_assets.hpp"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace lockhaul {
namespace {

class UiSpriteTest : public ::testing::Test {
protected:
    // Writes a width x height PNG whose pixel (x, y) is (x, y, 7, 255).
    void WritePng(const std::string& name, int width, int height) {
        // Each pixel carries its own coordinates, so a flipped or shifted decode shows up as a
        // wrong red or green value. Coordinates above 255 would wrap, which the small sizes used
        // here avoid.
        std::vector<unsigned char> rgba;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                rgba.insert(rgba.end(),
                            {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 7, 255});
            }
        }
        const std::filesystem::path file = assets.root() / "sprites" / (name + ".png");
        // Names such as "icons/star" contain a folder that must exist before the PNG can be
        // written.
        std::filesystem::create_directories(file.parent_path());
        const std::string path = file.string();
        // A failed assertion here returns from this helper alone; the calling test carries on.
        ASSERT_NE(stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4), 0);
    }
    testing::TempAssets assets;
};

TEST_F(UiSpriteTest, PngSizeIsReadFromTheFile) {
    WritePng("icons/star", 5, 3);
    std::string error;
    // The name leaves out both the "sprites/" folder and the ".png" ending.
    auto sprite = Assets::Load<Sprite>("icons/star", error);
    ASSERT_NE(sprite, nullptr) << error;
    EXPECT_EQ(sprite->width(), 5);
    EXPECT_EQ(sprite->height(), 3);
    EXPECT_FALSE(sprite->solid());
    EXPECT_EQ(sprite->assetName(), "icons/star");
}

TEST_F(UiSpriteTest, PixelsAreDecodedTopRowFirst) {
    WritePng("grid", 4, 2);
    std::string error;
    auto sprite = Assets::Load<Sprite>("grid", error);
    ASSERT_NE(sprite, nullptr) << error;
    std::vector<unsigned char> rgba;
    ASSERT_TRUE(sprite->ReadPixels(rgba, error)) << error;
    ASSERT_EQ(rgba.size(), 4u * 2 * 4);
    // Byte 28 of 32. Its green value must be 1, the y of the second row; with the rows upside down
    // it would be 0.
    const size_t lastPixel = (1 * 4 + 3) * 4;  // x 3, y 1
    EXPECT_EQ(rgba[lastPixel], 3);
    EXPECT_EQ(rgba[lastPixel + 1], 1);
    EXPECT_EQ(rgba[lastPixel + 2], 7);
}

TEST_F(UiSpriteTest, BadNamesAndFilesAreErrorsNotCrashes) {
    assets.Write("sprites/broken.png", "this is not a picture");
    struct Case {
        const char* name;
        const char* errorPart;
    };
    // Each case fails at a different stage: decoding, finding the file, checking the name, and
    // parsing a colour that has five digits.
    for (const Case c : {Case{"broken", "not a readable image"}, Case{"missing", "no asset"},
                         Case{"../secrets", "not a valid asset name"}, Case{"#12345", "colour"}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(Assets::Load<Sprite>(c.name, error), nullptr);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

TEST_F(UiSpriteTest, SolidSpritesRoundTripThroughTheirName) {
    const auto red = Sprite::Solid({1, 0, 0, 0.5f});
    EXPECT_TRUE(red->solid());
    EXPECT_EQ(red->width(), 1);
    // The alpha 0.5 * 255 = 127.5 is rounded to 128, hex 80. The sprite loaded by that name
    // therefore has alpha 128/255, not exactly 0.5.
    EXPECT_EQ(red->assetName(), "#ff000080");
    std::string error;
    const auto loaded = Assets::Load<Sprite>("#ff000080", error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(loaded->color(), (Color{1, 0, 0, 128 / 255.0f}));
    std::vector<unsigned char> rgba;
    ASSERT_TRUE(loaded->ReadPixels(rgba, error));
    EXPECT_EQ(rgba, (std::vector<unsigned char>{255, 0, 0, 128}));
}

TEST_F(UiSpriteTest, ShippedSpritesLoad) {
    Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
    // Clearing the cache after moving the root makes the loads below read the real asset folder.
    Assets::ClearCache();
    for (const char* name : {"circle", "ring"}) {
        SCOPED_TRACE(name);
        std::string error;
        const auto sprite = Assets::Load<Sprite>(name, error);
        ASSERT_NE(sprite, nullptr) << error;
        EXPECT_EQ(sprite->width(), 128);
        EXPECT_EQ(sprite->height(), 128);
    }
}

}  // namespace
}  // namespace lockhaul
