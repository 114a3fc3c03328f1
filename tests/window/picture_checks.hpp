#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace lockhaul::testing {

/// A part of a picture as fractions of its size, (0, 0) the top-left.
struct Region {
    float left = 0, top = 0, right = 1, bottom = 1;
};

/// An RGB colour in bytes.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

/// A decoded screenshot (RGBA rows, top row first) and the measures the window tests judge it
/// by: how much it varies, how many sharp edges (text, button borders) a region holds, and how
/// much of a region is unlike given colours (a 3D view rather than its clear colour).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    /// Reads a PNG; nothing when it cannot be read.
    static std::optional<Picture> Load(const std::filesystem::path& path);
    Rgb At(int x, int y) const;

    /// Standard deviation of the luminance (0..255) over the region.
    double LumaSpread(Region region = {}) const;
    /// The share of horizontally neighbouring pixel pairs in the region whose luminance differs
    /// by more than `step`.
    double EdgeShare(Region region, int step = 48) const;
    /// The share of the region's pixels further than `tolerance` (per channel) from every colour
    /// in `colours`.
    double ShareUnlike(Region region, const std::vector<Rgb>& colours, int tolerance = 24) const;
    /// The mean colour of the region.
    Rgb Mean(Region region = {}) const;
    /// The mean per-channel difference (0..255) from a picture of the same size over the region.
    double MeanDifference(const Picture& other, Region region = {}) const;
};

}  // namespace lockhaul::testing
