// Fuzzes the image reader of textures and sprites (stb_image as the game configures it) with a
// file's bytes; a decoded picture must hold width x height RGBA pixels.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/render/texture.hpp"

using namespace lockhaul;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto texture = Texture::Decode(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.png", error);
    if (texture &&
        texture->pixels().size() != static_cast<size_t>(texture->width()) * texture->height() * 4) {
        __builtin_trap();
    }
    return 0;
}
