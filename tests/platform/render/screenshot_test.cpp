/*
 * Checks that Screenshot writes RGBA pixels to a PNG and refuses targets it cannot use. Pictures
 * are read back with stb_image, and everything goes into a temporary folder that is made before
 * each test and removed after it.
 */
#include "platform/render/screenshot.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include <stb_image.h>

namespace lockhaul {
namespace {

class RenderScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("lockhaul-shot-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(RenderScreenshotTest, PicturesAreWrittenAsPngTopRowFirst) {
    // 2x2: red, green on the top row; blue, white below.
    const std::vector<unsigned char> pixels = {255, 0, 0,   255, 0,   255, 0,   255,
                                               0,   0, 255, 255, 255, 255, 255, 255};
    std::string error;
    const auto path = dir_ / "shot.png";
    ASSERT_TRUE(Screenshot::WritePng(path, 2, 2, pixels, error)) << error;
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes the result RGBA whatever the file stores, so 2 * 2 * 4 = 16
    // bytes can be compared with the input. A flipped picture would swap the red-green and
    // blue-white rows.
    unsigned char* read = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<unsigned char>(read, read + 16), pixels);
    stbi_image_free(read);
}

TEST_F(RenderScreenshotTest, BadTargetsAreRefusedWithAReason) {
    const std::vector<unsigned char> pixel = {1, 2, 3, 255};
    struct Case {
        std::filesystem::path path;
        int width;
        const char* error;
    };
    // The fourth row claims a width of 2 with only one pixel of data, 4 bytes where 8 are needed.
    // The last gives the folder itself, which fails on its ending.
    const Case cases[] = {
        {dir_ / "shot.jpg", 1, "the file must end in .png"},
        {dir_ / "shot", 1, "the file must end in .png"},
        {dir_ / "missing" / "shot.png", 1, "no folder "},
        {dir_ / "shot.png", 2, "no picture to write"},
        {dir_, 1, "the file must end in .png"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Screenshot::WritePng(c.path, c.width, 1, pixel, error)) << c.path;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.path << ": " << error;
    }
    // A refused write must not create the missing folder on the way.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
    std::string error;
    // The ending is matched without regard to case.
    EXPECT_TRUE(Screenshot::WritePng(dir_ / "UPPER.PNG", 1, 1, pixel, error)) << error;
}

}  // namespace
}  // namespace lockhaul
