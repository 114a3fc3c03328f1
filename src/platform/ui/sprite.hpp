#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/asset.hpp"
#include "platform/engine/math.hpp"

namespace lockhaul {

/// A picture for images: a PNG file assets/sprites/<name>.png, or a solid colour. Loading reads
/// only the file's size; the renderer decodes the pixels (ReadPixels) when it first draws it.
/// A name "#RRGGBB" or "#RRGGBBAA" in a scene file is a solid-colour sprite.
class Sprite : public Asset {
public:
    /// Loads `name` (see the class comment); null with `error` set for an unsafe or missing name
    /// or a file that is not a readable image.
    static std::shared_ptr<Sprite> LoadAsset(std::string_view name, std::string& error);
    /// A 1x1 sprite of one colour, named by its colour ("#RRGGBBAA").
    static std::shared_ptr<Sprite> Solid(Color color);

    /// Size in pixels of the picture (1x1 for a solid colour).
    int width() const { return width_; }
    int height() const { return height_; }
    /// The picture's file, empty for a solid colour.
    const std::filesystem::path& file() const { return file_; }
    bool solid() const { return file_.empty(); }
    /// The solid colour (white for a picture, which is drawn tinted by the image's colour).
    const Color& color() const { return color_; }
    /// Decodes the picture into 8-bit RGBA rows, top row first (width*height*4 bytes). Returns
    /// false with `error` set when the file can no longer be read.
    bool ReadPixels(std::vector<unsigned char>& rgba, std::string& error) const;

private:
    std::filesystem::path file_;
    Color color_;
    int width_ = 1;
    int height_ = 1;
};

}  // namespace lockhaul
