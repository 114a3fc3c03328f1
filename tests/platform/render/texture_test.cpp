#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/render/texture.hpp"

namespace lockhaul {
namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out += static_cast<char>(v);
    }
    return out;
}

// A PNG signature and header chunk claiming `width` x `height` 8-bit RGBA, with no pixel data.
std::string PngHeader(uint32_t width, uint32_t height) {
    auto be32 = [](uint32_t v) {
        return Bytes({static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xff),
                      static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff)});
    };
    return Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}) + be32(13) + "IHDR" + be32(width) +
           be32(height) + Bytes({8, 6, 0, 0, 0}) + be32(0);
}

TEST(TextureTest, OnlyPngOfBoundedSizeIsDecoded) {
    const std::filesystem::path circle =
        std::filesystem::path(LOCKHAUL_TESTS_DIR) / "../assets/sprites/circle.png";
    std::ifstream in(circle, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty());
    // An 18-byte Targa header for 64 x 64 run-length grey: stb_image would read it, and a few
    // bytes of such a file can claim an image of hundreds of megabytes.
    const std::string targa =
        Bytes({0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0, 8, 0}) + std::string(64, '\x7f');
    struct Case {
        const char* label;
        std::string bytes;
        const char* error;  // empty: decoded
    };
    const Case cases[] = {
        {"shipped sprite", png, ""},
        {"targa", targa, "is not a readable image"},
        // A JPEG whose Huffman table counts 16 x 255 codes (at most 256 fit the decoder's table).
        {"jpeg", Bytes({0xff, 0xd8, 0xff, 0xc4, 0x00, 0x13, 0x00}) + std::string(16, '\xff'),
         "is not a readable image"},
        {"PNG of 8192 x 8192", PngHeader(8192, 8192), "too large"},
        // A data chunk that says it holds 2 GB, in a file of a few bytes.
        {"PNG chunk of 2 GB", PngHeader(16, 16) + Bytes({0x7f, 0xff, 0xff, 0xf0}) + "IDAT",
         "outofmem"},
        {"PNG of 5 x 100000", PngHeader(5, 100000), "too large"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto texture = Texture::Decode(c.bytes, c.label, error);
        EXPECT_EQ(static_cast<bool>(texture), *c.error == '\0') << c.label << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.label << ": " << error;
    }
}

}  // namespace
}  // namespace lockhaul
