#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/asset.hpp"

namespace lockhaul {

/// A picture for 3D materials: 8-bit RGBA rows, top row first, kept on the CPU side so the GPU
/// copy can be rebuilt after a lost graphics context. Loaded by name from
/// assets/textures/<name>.png, or from assets/sprites/<name>.png when no texture of that name
/// exists.
class Texture : public Asset {
public:
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Loads and decodes the file; null with `error` set for an unsafe or missing name or a file
    /// that is not a readable image.
    static std::shared_ptr<Texture> LoadAsset(std::string_view name, std::string& error);
    /// Decodes a PNG file's bytes; null with `error` starting with `label` when they are not a
    /// readable PNG or it is wider or taller than 4096 pixels.
    static std::shared_ptr<Texture> Decode(std::string_view bytes, const std::string& label,
                                           std::string& error);
    /// A texture from decoded pixels (width*height*4 bytes); null with `error` set when the
    /// sizes do not match or are not positive.
    static std::shared_ptr<Texture> FromPixels(int width, int height,
                                               std::vector<unsigned char> rgba, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<unsigned char>& pixels() const { return pixels_; }
    /// Whether the picture repeats beyond 0..1 (tiled roads and grass) or stops at its edges.
    bool repeat = true;
    /// Bumped on every change, so GPU copies know when to rebuild.
    uint64_t version = 1;
    /// A number no other texture of the run has, so GPU copies are matched to the right one.
    uint64_t serial() const { return serial_; }

private:
    static uint64_t NextSerial();
    uint64_t serial_ = NextSerial();
    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> pixels_;
};

}  // namespace lockhaul
