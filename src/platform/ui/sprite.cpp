#include "platform/ui/sprite.hpp"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/engine/field_traits.hpp"

// The one definition of stb_image in the program; the renderer decodes textures through it too.
// Every picture is PNG, so stb_image's other readers are left out (its JPEG reader writes past a
// Huffman table given a forged one), and a picture wider or taller than 4096 pixels is refused
// before its pixels are allocated: a few bytes of a forged file could otherwise claim hundreds
// of megabytes (the image fuzz target found a 114-byte Targa file that took seconds and 900 MB).
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS 4096
// stb_image sizes a chunk's buffer from the length the file gives before it checks that the file
// holds that much (a 1 KB file asked for 2 GB); no allocation beyond what the largest picture it
// may decode needs (4096 x 4096 at 16 bits a channel) is made.
namespace {
constexpr size_t kMaxImageAllocationBytes = size_t{4096} * 4096 * 8 + (size_t{1} << 20);
void* BoundedImageRealloc(void* block, size_t bytes) {
    return bytes > kMaxImageAllocationBytes ? nullptr : std::realloc(block, bytes);
}
}  // namespace
#define STBI_MALLOC(bytes) BoundedImageRealloc(nullptr, bytes)
#define STBI_REALLOC(block, bytes) BoundedImageRealloc(block, bytes)
#define STBI_FREE(block) std::free(block)
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace lockhaul {
namespace {

// A colour channel as a byte; out-of-range (and NaN) values are clamped.
unsigned char ToByte(float value) {
    const float clamped = value > 0 ? (value < 1 ? value : 1) : 0;
    return static_cast<unsigned char>(clamped * 255.0f + 0.5f);
}

std::string HexName(const Color& color) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", ToByte(color.r), ToByte(color.g),
                  ToByte(color.b), ToByte(color.a));
    return buffer;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::LoadAsset(std::string_view name, std::string& error) {
    if (!name.empty() && name.front() == '#') {
        Color color;
        const std::string colorError =
            field_detail::ReadColor(nlohmann::json(std::string(name)), color);
        if (!colorError.empty()) {
            error = "sprite '" + std::string(name) + "': " + colorError;
            return nullptr;
        }
        return Solid(color);
    }
    const std::filesystem::path path = Assets::FindFile("sprites", name, {".png"}, error);
    if (path.empty()) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info(path.string().c_str(), &width, &height, &channels) || width < 1 || height < 1) {
        error = "sprite '" + std::string(name) + "': " + path.filename().string() +
                " is not a readable image (" + stbi_failure_reason() + ")";
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->file_ = path;
    sprite->width_ = width;
    sprite->height_ = height;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Solid(Color color) {
    auto sprite = std::make_shared<Sprite>();
    sprite->color_ = color;
    sprite->SetAssetName(HexName(color));
    return sprite;
}

bool Sprite::ReadPixels(std::vector<unsigned char>& rgba, std::string& error) const {
    if (solid()) {
        rgba = {ToByte(color_.r), ToByte(color_.g), ToByte(color_.b), ToByte(color_.a)};
        return true;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load(file_.string().c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        error = "sprite '" + assetName() + "': " + file_.filename().string() +
                " cannot be decoded (" + stbi_failure_reason() + ")";
        return false;
    }
    if (width != width_ || height != height_) {
        stbi_image_free(pixels);
        error = "sprite '" + assetName() + "': " + file_.filename().string() +
                " changed size since it was loaded";
        return false;
    }
    rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace lockhaul
