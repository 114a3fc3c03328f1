/*
 * Loads a picture and measures regions of it, so that tests can judge what was drawn by numbers.
 * Regions are given as fractions of the picture and turned into pixel bounds by BoundsOf, which
 * the measuring methods share. They then walk the pixels through At and return a spread, a share
 * or a mean. A region without pixels gives zero rather than a division by zero.
 */
#include "window/picture_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <stb_image.h>

namespace lockhaul::testing {
namespace {

struct Bounds {
    int x0, y0, x1, y1;
};

// A left edge of 0.25 in a picture 800 wide becomes pixel 200. The right and bottom bounds are
// exclusive, so regions that share an edge count no pixel twice. Clamping keeps the loops inside
// the picture.
Bounds BoundsOf(const Picture& picture, Region region) {
    auto clamp = [](float v, int size) {
        return std::clamp(static_cast<int>(std::lround(v * static_cast<float>(size))), 0, size);
    };
    return {clamp(region.left, picture.width), clamp(region.top, picture.height),
            clamp(region.right, picture.width), clamp(region.bottom, picture.height)};
}

// The weights add up to 1, so the result stays on the scale of the channels.
double Luma(Rgb c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

}  // namespace

std::optional<Picture> Picture::Load(const std::filesystem::path& path) {
    int w = 0, h = 0, channels = 0;
    // The 4 asks for four channels whatever the file holds, which the index in At relies on.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        return std::nullopt;
    }
    Picture picture;
    picture.width = w;
    picture.height = h;
    picture.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return picture;
}

// `x` and `y` must lie inside the picture; the measuring loops get that from BoundsOf.
Rgb Picture::At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

double Picture::LumaSpread(Region region) const {
    const Bounds b = BoundsOf(*this, region);
    double sum = 0, squares = 0;
    long count = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            const double l = Luma(At(x, y));
            sum += l;
            squares += l * l;
            ++count;
        }
    }
    if (count == 0) {
        return 0;
    }
    const double mean = sum / count;
    // The standard deviation as the mean of the squares less the square of the mean: half the
    // pixels at 0 and half at 255 give 127.5. Rounding can take the difference just below zero on
    // a flat region, hence the max.
    return std::sqrt(std::max(squares / count - mean * mean, 0.0));
}

double Picture::EdgeShare(Region region, int step) const {
    const Bounds b = BoundsOf(*this, region);
    long edges = 0, pairs = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        // Stops one short of the right bound, as each pixel is paired with its right neighbour.
        // Changes from row to row are not counted.
        for (int x = b.x0; x + 1 < b.x1; ++x) {
            ++pairs;
            edges += std::abs(Luma(At(x, y)) - Luma(At(x + 1, y))) > step;
        }
    }
    return pairs ? static_cast<double>(edges) / pairs : 0;
}

double Picture::ShareUnlike(Region region, const std::vector<Rgb>& colours, int tolerance) const {
    const Bounds b = BoundsOf(*this, region);
    long unlike = 0, count = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            const Rgb c = At(x, y);
            // Each channel has to be within the tolerance by itself: at 10, (110, 100, 89) is
            // unlike (100, 100, 100) because of its blue. With no colours given, all pixels are
            // unlike.
            const bool near = std::any_of(colours.begin(), colours.end(), [&](const Rgb& o) {
                return std::abs(c.r - o.r) <= tolerance && std::abs(c.g - o.g) <= tolerance &&
                       std::abs(c.b - o.b) <= tolerance;
            });
            unlike += !near;
            ++count;
        }
    }
    return count ? static_cast<double>(unlike) / count : 0;
}

Rgb Picture::Mean(Region region) const {
    const Bounds b = BoundsOf(*this, region);
    long r = 0, g = 0, bl = 0, count = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            const Rgb c = At(x, y);
            r += c.r;
            g += c.g;
            bl += c.b;
            ++count;
        }
    }
    if (count == 0) {
        return {};
    }
    // Whole-number division drops the fraction: a sum of 5 over 2 pixels gives 2.
    return {static_cast<int>(r / count), static_cast<int>(g / count), static_cast<int>(bl / count)};
}

double Picture::MeanDifference(const Picture& other, Region region) const {
    if (other.width != width || other.height != height) {
        // Pictures of different sizes count as wholly different: 255 is the most that 8-bit
        // channels can differ.
        return 255;
    }
    const Bounds b = BoundsOf(*this, region);
    double sum = 0;
    long count = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            const Rgb c = At(x, y), o = other.At(x, y);
            sum += std::abs(c.r - o.r) + std::abs(c.g - o.g) + std::abs(c.b - o.b);
            ++count;
        }
    }
    // Averaged over the three channels too, so a difference of 30 in red alone across the region
    // gives 10.
    return count ? sum / (3.0 * count) : 0;
}

}  // namespace lockhaul::testing
