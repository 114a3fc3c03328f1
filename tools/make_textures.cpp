// Draws the county's surface textures as PNG files: asphalt with wear and patches, pavement
// tiles, grass, wall stone, roof tiles, a facade for each district (windows and a door on the
// ground floor), wooden crates, a plank fence, container ribs, and the sky's clouds.
//
// Usage: make_textures [OUTPUT_DIR]   (default: the assets/textures folder of the source tree)
//
// Every picture tiles (its noise wraps at the edges) and is drawn from a fixed hash, so the
// output is the same on every run and machine.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace lockhaul {
namespace {

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Shade(Rgb c, double f) {
    return {c.r * f, c.g * f, c.b * f};
}

// A well-mixed 32-bit hash of a lattice point and a seed.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

double Random01(int x, int y, uint32_t seed) {
    return (Hash(x, y, seed) & 0xffffff) / static_cast<double>(0xffffff);
}

// Value noise on a lattice of `period` cells across the picture, wrapping so the picture tiles.
double Noise(double u, double v, int period, uint32_t seed) {
    const double x = u * period, y = v * period;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const auto at = [&](int i, int j) {
        return Random01(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Several octaves of Noise, 0..1.
double Fbm(double u, double v, int period, uint32_t seed, int octaves = 4) {
    double sum = 0, weight = 0, amplitude = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += Noise(u, v, period << i, seed + static_cast<uint32_t>(i)) * amplitude;
        weight += amplitude;
        amplitude *= 0.5;
    }
    return sum / weight;
}

class Picture {
public:
    Picture(int width, int height) : width_(width), height_(height), pixels_(width * height * 4) {}

    // Colours every pixel from its centre in 0..1 coordinates (v down).
    void Paint(const std::function<Rgb(double u, double v)>& colour) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const Rgb c = colour((x + 0.5) / width_, (y + 0.5) / height_);
                unsigned char* p = &pixels_[static_cast<size_t>((y * width_ + x) * 4)];
                p[0] = Byte(c.r);
                p[1] = Byte(c.g);
                p[2] = Byte(c.b);
                p[3] = 255;
            }
        }
    }

    bool Write(const std::filesystem::path& file) const {
        return stbi_write_png(file.string().c_str(), width_, height_, 4, pixels_.data(),
                              width_ * 4) != 0;
    }

private:
    static unsigned char Byte(double v) {
        return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }
    int width_, height_;
    std::vector<unsigned char> pixels_;
};

// 1 inside a band of `width` around the lines at multiples of `step`, fading at its edges.
double Line(double t, double step, double width) {
    const double d = std::abs(t / step - std::round(t / step)) * step;
    return std::clamp((width - d) / (width * 0.5), 0.0, 1.0);
}

Rgb Asphalt(double u, double v) {
    const double grain = Fbm(u, v, 32, 11, 3);
    const double speckle = Random01(static_cast<int>(u * 256), static_cast<int>(v * 256), 12);
    Rgb c = Shade({0.30, 0.30, 0.31}, 0.8 + 0.35 * grain + (speckle > 0.93 ? 0.18 : 0));
    // Worn, lighter tracks and dark patches of newer tar.
    const double wear = Fbm(u, v, 4, 13, 3);
    c = Mix(c, {0.42, 0.41, 0.40}, std::clamp((wear - 0.55) * 3, 0.0, 0.6));
    const double patch = Fbm(u, v, 3, 14, 2);
    c = Mix(c, {0.22, 0.22, 0.23}, std::clamp((patch - 0.72) * 12, 0.0, 0.5));
    // A few thin cracks along noise contours, only where the road is worn.
    const double crack = std::abs(Fbm(u, v, 6, 15, 3) - 0.5);
    return crack < 0.004 && wear > 0.5 ? Shade(c, 0.65) : c;
}

Rgb Pavement(double u, double v) {
    const int tiles = 4;
    const int tx = static_cast<int>(u * tiles), ty = static_cast<int>(v * tiles);
    const Rgb slab = Shade({0.66, 0.64, 0.60}, 0.88 + 0.16 * Random01(tx, ty, 21));
    const Rgb c = Shade(slab, 0.9 + 0.15 * Fbm(u, v, 32, 22, 3));
    const double joint = std::max(Line(u, 1.0 / tiles, 0.012), Line(v, 1.0 / tiles, 0.012));
    return Mix(c, {0.38, 0.37, 0.35}, joint);
}

Rgb Grass(double u, double v) {
    const double clumps = Fbm(u, v, 8, 31, 4);
    Rgb c = Mix({0.27, 0.42, 0.17}, {0.42, 0.56, 0.24}, clumps);
    const double blade = Random01(static_cast<int>(u * 128), static_cast<int>(v * 64), 32);
    c = Shade(c, 0.85 + 0.3 * blade);
    const double dry = Fbm(u, v, 5, 33, 2);
    return Mix(c, {0.55, 0.52, 0.30}, std::clamp((dry - 0.62) * 2.5, 0.0, 0.5));
}

// Courses of blocks `rows` high, every other course offset by half a block.
Rgb Blocks(double u, double v, int rows, int perRow, Rgb stone, Rgb mortar, uint32_t seed) {
    const int row = static_cast<int>(v * rows);
    const double shifted = u * perRow + (row % 2 ? 0.5 : 0.0);
    const int column = static_cast<int>(std::floor(shifted));
    const double fx = shifted - column, fy = v * rows - row;
    const Rgb block =
        Shade(stone, 0.82 + 0.3 * Random01(((column % perRow) + perRow) % perRow, row, seed));
    const Rgb c = Shade(block, 0.9 + 0.2 * Fbm(u, v, 16, seed + 1, 3));
    const double edge = std::min({fx, 1 - fx, fy, 1 - fy});
    return Mix(mortar, c, std::clamp((edge - 0.03) / 0.03, 0.0, 1.0));
}

Rgb WallStone(double u, double v) {
    return Blocks(u, v, 6, 3, {0.58, 0.55, 0.50}, {0.40, 0.38, 0.35}, 41);
}

Rgb Roof(double u, double v) {
    const int rows = 8;
    const double fy = v * rows - std::floor(v * rows);
    const Rgb tile = Blocks(u, v, rows, 6, {0.55, 0.24, 0.16}, {0.30, 0.14, 0.10}, 51);
    // Each course darker at its lower lip, where the next one overlaps it.
    return Shade(tile, 1.05 - 0.3 * fy * fy);
}

struct District {
    const char* name;
    Rgb wall;
    Rgb frame;
    Rgb door;
    bool bricks;
    bool bars;
    bool rollerDoor;
};

// Two storeys: the ground floor with a door and a window, the upper one with two windows.
Rgb Facade(const District& d, double u, double v) {
    Rgb wall = d.bricks ? Blocks(u, v, 32, 8, d.wall, Shade(d.wall, 0.7), 61)
                        : Shade(d.wall, 0.92 + 0.12 * Fbm(u, v, 16, 62, 3));
    const auto rect = [&](double x0, double y0, double x1, double y1) {
        return u >= x0 && u <= x1 && v >= y0 && v <= y1;
    };
    // Upper storey (v 0..0.5): two windows with frames, sills and a lit or dark pane.
    for (int i = 0; i < 2; ++i) {
        const double x0 = 0.12 + i * 0.5, x1 = x0 + 0.26;
        if (rect(x0 - 0.02, 0.10, x1 + 0.02, 0.38)) {
            if (!rect(x0, 0.12, x1, 0.36)) {
                return d.frame;
            }
            const double glass = 0.35 + 0.25 * (v - 0.12) / 0.24;
            Rgb pane = Mix({0.20, 0.26, 0.32}, {0.55, 0.65, 0.72}, glass);
            if (std::abs(u - (x0 + x1) / 2) < 0.008 || std::abs(v - 0.24) < 0.008) {
                return d.frame;
            }
            if (d.bars && Line(u, 0.04, 0.006) > 0.5) {
                return {0.15, 0.15, 0.16};
            }
            return pane;
        }
        if (rect(x0 - 0.03, 0.38, x1 + 0.03, 0.41)) {
            return Shade(d.frame, 0.85);  // sill
        }
    }
    // Ground floor (v 0.5..1): a door on the left, a wide window on the right.
    if (rect(0.10, 0.58, 0.40, 1.0)) {
        if (!rect(0.12, 0.60, 0.38, 1.0)) {
            return d.frame;
        }
        if (d.rollerDoor) {
            return Shade(d.door, 0.85 + 0.2 * Line(v, 0.03, 0.01));
        }
        Rgb door = Shade(d.door, 0.9 + 0.1 * Fbm(u * 4, v, 8, 63, 2));
        if (rect(0.16, 0.64, 0.34, 0.76)) {
            door = Shade(door, 0.8);  // the upper panel
        }
        if (std::hypot(u - 0.33, v - 0.82) < 0.012) {
            return {0.78, 0.70, 0.35};  // handle
        }
        return door;
    }
    if (rect(0.52, 0.62, 0.90, 0.88)) {
        if (!rect(0.54, 0.64, 0.88, 0.86)) {
            return d.frame;
        }
        if (d.bars && Line(u, 0.04, 0.006) > 0.5) {
            return {0.15, 0.15, 0.16};
        }
        return Mix({0.22, 0.28, 0.33}, {0.50, 0.60, 0.68}, (v - 0.64) / 0.22);
    }
    // A band between the storeys and a darker plinth.
    if (v > 0.47 && v < 0.50) {
        return Shade(wall, 0.8);
    }
    if (v > 0.97) {
        return Shade(wall, 0.7);
    }
    return wall;
}

Rgb Crate(double u, double v) {
    const Rgb wood{0.62, 0.45, 0.26};
    const int plank = static_cast<int>(v * 5);
    Rgb c = Shade(wood, 0.85 + 0.2 * Random01(plank, 0, 71));
    // Grain along the planks.
    c = Shade(c, 0.9 + 0.15 * Fbm(u * 0.25, v * 4, 16, 72, 3));
    c = Mix(c, Shade(wood, 0.45), Line(v, 0.2, 0.008));
    // The frame round the edge and the diagonal brace, lighter and nailed.
    const double border = std::min({u, 1 - u, v, 1 - v});
    const bool brace = std::abs(u - v) < 0.06;
    if (border < 0.09 || brace) {
        c = Shade(wood, 1.08 + 0.08 * Fbm(u, v, 16, 73, 2));
        if (border < 0.09 && border > 0.082) {
            c = Shade(c, 0.6);
        }
    }
    for (double nx : {0.045, 0.955}) {
        for (double ny : {0.045, 0.955}) {
            if (std::hypot(u - nx, v - ny) < 0.012) {
                return {0.25, 0.25, 0.27};
            }
        }
    }
    return c;
}

Rgb Fence(double u, double v) {
    const int boards = 8;
    const int board = static_cast<int>(u * boards);
    const double fx = u * boards - board;
    Rgb c = Shade({0.55, 0.42, 0.28}, 0.8 + 0.25 * Random01(board, 1, 81));
    c = Shade(c, 0.9 + 0.15 * Fbm(u * 2, v * 0.25, 16, 82, 3));
    if (fx < 0.06 || fx > 0.94) {
        c = {0.20, 0.16, 0.12};  // the gap between boards
    }
    // Two rails across the back show through as darker bands.
    if (std::abs(v - 0.25) < 0.04 || std::abs(v - 0.75) < 0.04) {
        c = Shade(c, 0.8);
    }
    return c;
}

Rgb Container(double u, double v) {
    const double rib = 0.5 + 0.5 * std::cos(u * 2 * std::numbers::pi * 10);
    Rgb c = Shade({0.62, 0.22, 0.16}, 0.8 + 0.25 * rib);
    const double rust = Fbm(u, v, 8, 91, 4);
    c = Mix(c, {0.42, 0.24, 0.12}, std::clamp((rust - 0.6) * 2.5, 0.0, 0.7));
    if (v < 0.04 || v > 0.96) {
        c = Shade(c, 0.6);  // the top and bottom rails
    }
    return c;
}

Rgb Clouds(double u, double v) {
    const double n = Fbm(u, v, 4, 101, 5);
    const double cloud = std::clamp((n - 0.48) * 3.2, 0.0, 1.0);
    return {cloud, cloud, cloud};
}

struct Texture {
    std::string name;
    int width, height;
    std::function<Rgb(double, double)> paint;
};

}  // namespace
}  // namespace lockhaul

int main(int argc, char** argv) {
    using namespace lockhaul;
    const std::filesystem::path out = argc > 1
                                          ? std::filesystem::path(argv[1])
                                          : std::filesystem::path(LOCKHAUL_ASSETS_DIR) / "textures";
    std::filesystem::create_directories(out);
    const District districts[] = {
        {"town", {0.62, 0.30, 0.22}, {0.90, 0.88, 0.82}, {0.25, 0.30, 0.45}, true, false, false},
        {"village",
         {0.86, 0.80, 0.66},
         {0.35, 0.25, 0.18},
         {0.45, 0.28, 0.16},
         false,
         false,
         false},
        {"industrial",
         {0.62, 0.64, 0.66},
         {0.30, 0.32, 0.35},
         {0.50, 0.52, 0.50},
         false,
         false,
         true},
        {"prison", {0.70, 0.70, 0.68}, {0.35, 0.36, 0.38}, {0.30, 0.32, 0.36}, false, true, false},
    };
    std::vector<Texture> textures = {
        {"asphalt", 256, 256, Asphalt},   {"pavement", 128, 128, Pavement},
        {"grass", 128, 128, Grass},       {"wall_stone", 128, 128, WallStone},
        {"roof", 128, 128, Roof},         {"crate", 128, 128, Crate},
        {"fence", 128, 128, Fence},       {"container", 128, 128, Container},
        {"sky_clouds", 256, 256, Clouds},
    };
    for (const District& district : districts) {
        textures.push_back({std::string("facade_") + district.name, 128, 128,
                            [district](double u, double v) { return Facade(district, u, v); }});
    }
    for (const Texture& texture : textures) {
        Picture picture(texture.width, texture.height);
        picture.Paint(texture.paint);
        const auto file = out / (texture.name + ".png");
        if (!picture.Write(file)) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::printf("%s\n", file.string().c_str());
    }
    return 0;
}
