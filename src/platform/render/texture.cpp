/*
 * Makes textures from asset files, encoded image bytes or raw pixels, and gives each one its own
 * number. Loading is a chain: the file's bytes go to the decoder and the decoded pixels to
 * FromPixels, the one place where a picture's size and pixels are set. A failure at any stage
 * comes back as null with the reason in error; success leaves error as it was.
 */
#include "platform/render/texture.hpp"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

// stb_image's one definition lives with the sprites (platform/ui/sprite.cpp).
#include <stb_image.h>

namespace lockhaul {

uint64_t Texture::NextSerial() {
    static uint64_t next = 0;
    return ++next;
}

std::shared_ptr<Texture> Texture::LoadAsset(std::string_view name, std::string& error) {
    std::string textureError;
    std::filesystem::path path = Assets::FindFile("textures", name, {".png"}, textureError);
    if (path.empty()) {
        // Sprites are the fallback, so when both lookups fail the message of the textures folder
        // is the one reported.
        std::string spriteError;
        path = Assets::FindFile("sprites", name, {".png"}, spriteError);
        if (path.empty()) {
            error = textureError;
            return nullptr;
        }
    }
    // A file that cannot be opened reads as no bytes, which Decode turns into the error.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Decode(bytes, "texture '" + std::string(name) + "': " + path.filename().string(), error);
}

std::shared_ptr<Texture> Texture::Decode(std::string_view bytes, const std::string& label,
                                         std::string& error) {
    int width = 0, height = 0, channels = 0;
    // stb takes the length as an int, so longer input is refused before the cast. The final 4 asks
    // for RGBA whatever the file holds, hence four bytes a pixel in the copy below.
    unsigned char* decoded =
        bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)
            ? nullptr
            : stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                    static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!decoded) {
        error = label + " is not a readable image" +
                (bytes.empty() ? std::string() : std::string(" (") + stbi_failure_reason() + ")");
        return nullptr;
    }
    std::vector<unsigned char> rgba(decoded, decoded + static_cast<size_t>(width) * height * 4);
    stbi_image_free(decoded);
    return FromPixels(width, height, std::move(rgba), error);
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<unsigned char> rgba,
                                             std::string& error) {
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "texture pixels do not match a " + std::to_string(width) + "x" +
                std::to_string(height) + " RGBA picture";
        return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->width_ = width;
    texture->height_ = height;
    texture->pixels_ = std::move(rgba);
    return texture;
}

}  // namespace lockhaul
