// Draws the pictures of the menus as PNG files: four player characters and the instructor
// (head-and-shoulders portraits on a coloured card) for the profile and story dialogs, and three
// vehicle side views for the shop, drawn in light greys so that each shop item tints its own;
// and the menus' marks: a padlock, a tick for the option in force, a frame around a pick.
//
// Usage: make_menu_sprites [OUTPUT_DIR]   (default: the assets/sprites folder of the source tree)
//
// Shapes are filled with 4x4 supersampling, so edges are smooth and the output is the same on
// every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace lockhaul {
namespace {

constexpr int kPortraitSize = 128;
constexpr int kVehicleWidth = 256;
constexpr int kVehicleHeight = 128;
constexpr int kSamples = 4;

struct Rgb {
    uint8_t r, g, b;
};

/// A picture being drawn; each shape blends its colour by how much of each pixel it covers.
class Canvas {
public:
    Canvas(int width, int height)
        : width_(width), height_(height), pixels_(width * height * 4, 0) {}

    void Fill(const std::function<bool(double x, double y)>& inside, Rgb colour) {
        for (int py = 0; py < height_; ++py) {
            for (int px = 0; px < width_; ++px) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        hits += inside(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples);
                    }
                }
                if (hits > 0) {
                    Blend(px, py, colour, static_cast<double>(hits) / (kSamples * kSamples));
                }
            }
        }
    }

    bool Write(const std::filesystem::path& file) const {
        return stbi_write_png(file.string().c_str(), width_, height_, 4, pixels_.data(),
                              width_ * 4) != 0;
    }

private:
    void Blend(int x, int y, Rgb colour, double coverage) {
        uint8_t* p = &pixels_[(y * width_ + x) * 4];
        const double keep = 1.0 - coverage;
        p[0] = static_cast<uint8_t>(std::lround(p[0] * keep + colour.r * coverage));
        p[1] = static_cast<uint8_t>(std::lround(p[1] * keep + colour.g * coverage));
        p[2] = static_cast<uint8_t>(std::lround(p[2] * keep + colour.b * coverage));
        p[3] = static_cast<uint8_t>(std::lround(p[3] * keep + 255 * coverage));
    }

    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

auto Ellipse(double cx, double cy, double rx, double ry) {
    return [=](double x, double y) {
        const double dx = (x - cx) / rx;
        const double dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
}

auto RoundedRect(double x0, double y0, double x1, double y1, double radius) {
    return [=](double x, double y) {
        const double cx = std::clamp(x, x0 + radius, x1 - radius);
        const double cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

struct Portrait {
    const char* name;
    Rgb card;
    Rgb skin;
    Rgb hair;
    Rgb shirt;
    bool cap;  // the instructor's peaked cap instead of hair
    bool longHair;
};

void Draw(const Portrait& p, Canvas& canvas) {
    const Rgb dark{30, 30, 36};
    canvas.Fill(RoundedRect(2, 2, 126, 126, 18), p.card);
    if (p.longHair) {
        canvas.Fill(RoundedRect(30, 34, 98, 100, 24), p.hair);
    }
    canvas.Fill(Ellipse(64, 128, 52, 40), p.shirt);
    canvas.Fill(RoundedRect(55, 74, 73, 96, 4), p.skin);
    canvas.Fill(Ellipse(64, 58, 27, 31), p.skin);
    if (p.cap) {
        canvas.Fill(RoundedRect(34, 22, 94, 42, 6), p.hair);
        canvas.Fill(Ellipse(64, 42, 36, 6), dark);
        canvas.Fill(Ellipse(64, 30, 6, 5), Rgb{230, 190, 60});
        // Collar badges.
        canvas.Fill(Ellipse(44, 104, 5, 4), Rgb{230, 190, 60});
        canvas.Fill(Ellipse(84, 104, 5, 4), Rgb{230, 190, 60});
    } else {
        const auto top = Ellipse(64, 46, 29, 22);
        canvas.Fill([&](double x, double y) { return y < 48 && top(x, y); }, p.hair);
    }
    canvas.Fill(Ellipse(54, 58, 3.2, 3.6), dark);
    canvas.Fill(Ellipse(74, 58, 3.2, 3.6), dark);
    const auto smile = Ellipse(64, 71, 9, 5);
    canvas.Fill([&](double x, double y) { return y > 71 && smile(x, y); }, Rgb{150, 60, 60});
}

enum class Body { Truck, Van, Bus };

struct Vehicle {
    const char* name;
    Body body;
};

void Draw(const Vehicle& v, Canvas& canvas) {
    const Rgb paint{235, 235, 235};
    const Rgb trim{200, 200, 200};
    const Rgb glass{120, 130, 140};
    const Rgb tyre{25, 25, 28};
    const Rgb hub{150, 150, 155};
    const double ground = 112;
    std::vector<double> wheels;
    switch (v.body) {
        case Body::Truck:
            // A closed cell box behind a cab with a high windscreen.
            canvas.Fill(RoundedRect(8, 22, 170, ground - 14, 6), paint);
            canvas.Fill(RoundedRect(14, 30, 164, 38, 2), trim);
            // Barred cell windows.
            for (int i = 0; i < 3; ++i) {
                const double x = 30 + i * 46;
                canvas.Fill(RoundedRect(x, 48, x + 26, 66, 2), glass);
                for (int bar = 1; bar <= 3; ++bar) {
                    canvas.Fill(RoundedRect(x + bar * 6.5 - 1, 48, x + bar * 6.5 + 1, 66, 0.5),
                                tyre);
                }
            }
            canvas.Fill(RoundedRect(174, 44, 246, ground - 14, 10), paint);
            canvas.Fill(RoundedRect(196, 52, 236, 74, 4), glass);
            canvas.Fill(RoundedRect(178, 52, 192, 74, 3), glass);
            wheels = {40, 78, 212};
            break;
        case Body::Van:
            canvas.Fill(RoundedRect(10, 30, 236, ground - 14, 16), paint);
            canvas.Fill(RoundedRect(150, 38, 228, 62, 8), glass);
            canvas.Fill(RoundedRect(30, 40, 130, 50, 2), trim);
            wheels = {52, 196};
            break;
        case Body::Bus:
            canvas.Fill(RoundedRect(6, 20, 250, ground - 14, 12), paint);
            for (int i = 0; i < 6; ++i) {
                const double x = 16 + i * 38;
                canvas.Fill(RoundedRect(x, 30, x + 30, 58, 4), glass);
            }
            wheels = {48, 204};
            break;
    }
    for (double x : wheels) {
        canvas.Fill(Ellipse(x, ground - 12, 16, 16), tyre);
        canvas.Fill(Ellipse(x, ground - 12, 7, 7), hub);
    }
}

constexpr int kIconSize = 64;
constexpr int kFrameSize = 128;

// A padlock for locked items and levels: a dark body under a light shackle, the whole drawn on a
// white rim so it stands out on light tiles and on dark shades alike.
void DrawPadlock(Canvas& canvas) {
    const Rgb rim{255, 255, 255};
    const Rgb body{27, 38, 49};
    const Rgb shackle{120, 132, 142};
    const auto ring = [](double r0, double r1) {
        return [=](double x, double y) {
            const double d = std::hypot(x - 32, y - 26);
            return y < 30 && d >= r0 && d <= r1;
        };
    };
    const auto leg = [](double x0, double x1) {
        return [=](double x, double y) { return x >= x0 && x <= x1 && y >= 26 && y <= 34; };
    };
    canvas.Fill(ring(8, 19), rim);
    canvas.Fill(leg(13, 24), rim);
    canvas.Fill(leg(40, 51), rim);
    canvas.Fill(RoundedRect(7, 27, 57, 62, 8), rim);
    canvas.Fill(ring(11, 16), shackle);
    canvas.Fill(leg(16, 21), shackle);
    canvas.Fill(leg(43, 48), shackle);
    canvas.Fill(RoundedRect(10, 30, 54, 59, 6), body);
    canvas.Fill(Ellipse(32, 41, 4.5, 4.5), rim);
    canvas.Fill(RoundedRect(30, 42, 34, 52, 1.5), rim);
}

// A round green badge with a white tick: the option in force in a chooser.
void DrawTick(Canvas& canvas) {
    canvas.Fill(Ellipse(32, 32, 30, 30), Rgb{255, 255, 255});
    canvas.Fill(Ellipse(32, 32, 26, 26), Rgb{30, 132, 73});
    const auto stroke = [](double ax, double ay, double bx, double by, double half) {
        return [=](double x, double y) {
            const double vx = bx - ax, vy = by - ay;
            const double t =
                std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
            const double dx = x - (ax + t * vx), dy = y - (ay + t * vy);
            return dx * dx + dy * dy <= half * half;
        };
    };
    canvas.Fill(stroke(18, 33, 28, 43, 4), Rgb{255, 255, 255});
    canvas.Fill(stroke(28, 43, 47, 22, 4), Rgb{255, 255, 255});
}

// A white rounded border with a clear middle, tinted by the image: the mark around a picked level
// or character.
void DrawPickedFrame(Canvas& canvas) {
    const auto outer = RoundedRect(1, 1, kFrameSize - 1, kFrameSize - 1, 16);
    const auto inner = RoundedRect(9, 9, kFrameSize - 9, kFrameSize - 9, 10);
    canvas.Fill([&](double x, double y) { return outer(x, y) && !inner(x, y); },
                Rgb{255, 255, 255});
}

}  // namespace
}  // namespace lockhaul

int main(int argc, char** argv) {
    using namespace lockhaul;
    const std::filesystem::path out = argc > 1
                                          ? std::filesystem::path(argv[1])
                                          : std::filesystem::path(LOCKHAUL_ASSETS_DIR) / "sprites";
    std::filesystem::create_directories(out);
    const Portrait portraits[] = {
        {"character_0", {230, 126, 34}, {241, 194, 150}, {92, 58, 33}, {52, 73, 94}, false, false},
        {"character_1", {52, 152, 219}, {198, 134, 92}, {30, 24, 20}, {192, 57, 43}, false, false},
        {"character_2",
         {39, 174, 96},
         {255, 219, 172},
         {212, 160, 60},
         {125, 60, 152},
         false,
         true},
        {"character_3", {142, 68, 173}, {141, 85, 36}, {20, 20, 20}, {22, 160, 133}, false, true},
        {"instructor", {93, 109, 126}, {233, 185, 140}, {28, 40, 80}, {40, 55, 100}, true, false},
    };
    std::vector<std::pair<std::string, Canvas>> pictures;
    for (const Portrait& portrait : portraits) {
        Canvas canvas(kPortraitSize, kPortraitSize);
        Draw(portrait, canvas);
        pictures.emplace_back(portrait.name, std::move(canvas));
    }
    const Vehicle vehicles[] = {
        {"vehicle_truck", Body::Truck}, {"vehicle_van", Body::Van}, {"vehicle_bus", Body::Bus}};
    for (const Vehicle& vehicle : vehicles) {
        Canvas canvas(kVehicleWidth, kVehicleHeight);
        Draw(vehicle, canvas);
        pictures.emplace_back(vehicle.name, std::move(canvas));
    }
    struct Icon {
        const char* name;
        int size;
        void (*draw)(Canvas&);
    };
    const Icon menuIcons[] = {{"padlock", kIconSize, DrawPadlock},
                              {"tick", kIconSize, DrawTick},
                              {"picked_frame", kFrameSize, DrawPickedFrame}};
    for (const Icon& icon : menuIcons) {
        Canvas canvas(icon.size, icon.size);
        icon.draw(canvas);
        pictures.emplace_back(icon.name, std::move(canvas));
    }
    for (const auto& [name, canvas] : pictures) {
        const auto file = out / (name + ".png");
        if (!canvas.Write(file)) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::printf("%s\n", file.string().c_str());
    }
    return 0;
}
