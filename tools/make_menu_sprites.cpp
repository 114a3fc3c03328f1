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
#include <numbers>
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

// ---- The driving screen's pictures: control icons, the steering wheel, map icons and frames.
// Icons are drawn white on clear so each widget tints its own; the wheel is drawn once per
// step of a full turn because pictures are not rotated on the screen.

constexpr int kIconSize = 128;
constexpr int kWheelSize = 256;
constexpr int kWheelFrames = 24;

using Shape = std::function<bool(double x, double y)>;

Shape Polygon(std::vector<std::pair<double, double>> points) {
    return [points = std::move(points)](double x, double y) {
        bool inside = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
                inside = !inside;
            }
        }
        return inside;
    };
}

Shape Ring(double cx, double cy, double inner, double outer) {
    return [=](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        return d >= inner && d <= outer;
    };
}

// `shape` turned `degrees` clockwise around (cx, cy) (y grows downwards in a picture).
Shape Turned(Shape shape, double cx, double cy, double degrees) {
    const double a = -degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    return [=](double x, double y) {
        const double dx = x - cx;
        const double dy = y - cy;
        return shape(cx + dx * c - dy * s, cy + dx * s + dy * c);
    };
}

const Rgb kWhite{255, 255, 255};
const Rgb kShade{40, 46, 56};

void DrawArrow(Canvas& canvas, bool right) {
    const double m = right ? 1 : -1;
    auto x = [&](double v) { return 64 + m * (v - 64); };
    canvas.Fill(Polygon({{x(96), 64},
                         {x(54), 26},
                         {x(54), 48},
                         {x(28), 48},
                         {x(28), 80},
                         {x(54), 80},
                         {x(54), 102}}),
                kWhite);
}

void DrawPedal(Canvas& canvas, double width) {
    const double x0 = 64 - width / 2;
    const double x1 = 64 + width / 2;
    canvas.Fill(RoundedRect(x0, 16, x1, 112, 14), kWhite);
    for (int ridge = 0; ridge < 4; ++ridge) {
        const double y = 34 + ridge * 18;
        canvas.Fill(RoundedRect(x0 + 10, y, x1 - 10, y + 6, 3), kShade);
    }
}

void DrawHandbrake(Canvas& canvas) {
    canvas.Fill(Ring(64, 64, 34, 46), kWhite);
    // The letter P inside the ring.
    canvas.Fill(RoundedRect(50, 40, 60, 88, 2), kWhite);
    canvas.Fill(Ring(64, 54, 6, 15), kWhite);
}

void DrawPause(Canvas& canvas) {
    canvas.Fill(RoundedRect(36, 28, 56, 100, 5), kWhite);
    canvas.Fill(RoundedRect(72, 28, 92, 100, 5), kWhite);
}

void DrawCamera(Canvas& canvas) {
    canvas.Fill(RoundedRect(18, 40, 110, 100, 12), kWhite);
    canvas.Fill(RoundedRect(44, 28, 78, 44, 5), kWhite);
    canvas.Fill(Ellipse(64, 70, 22, 22), kShade);
    canvas.Fill(Ellipse(64, 70, 13, 13), kWhite);
}

void DrawControlsSwitch(Canvas& canvas) {
    // A small steering wheel between two arrows going round: "change the way you steer".
    canvas.Fill(Ring(64, 64, 20, 30), kWhite);
    canvas.Fill(Ellipse(64, 64, 8, 8), kWhite);
    canvas.Fill(RoundedRect(36, 60, 92, 68, 3), kWhite);
    canvas.Fill(RoundedRect(60, 64, 68, 92, 3), kWhite);
    const auto arc = Ring(64, 64, 40, 48);
    canvas.Fill([&](double x, double y) { return arc(x, y) && y < 40; }, kWhite);
    canvas.Fill([&](double x, double y) { return arc(x, y) && y > 88; }, kWhite);
    canvas.Fill(Polygon({{96, 22}, {104, 46}, {82, 40}}), kWhite);
    canvas.Fill(Polygon({{32, 106}, {24, 82}, {46, 88}}), kWhite);
}

void DrawWheel(Canvas& canvas, double degrees) {
    const double c = kWheelSize / 2.0;
    const Rgb rim{52, 56, 64};
    const Rgb rimEdge{120, 128, 140};
    const Rgb spoke{88, 94, 106};
    const Rgb hub{34, 36, 42};
    canvas.Fill(Turned(Ring(c, c, 92, 124), c, c, degrees), rimEdge);
    canvas.Fill(Turned(Ring(c, c, 96, 120), c, c, degrees), rim);
    // Three spokes (left, right, down) and a hub, so a turn of any size can be seen.
    canvas.Fill(Turned(RoundedRect(22, c - 14, c, c + 14, 8), c, c, degrees), spoke);
    canvas.Fill(Turned(RoundedRect(c, c - 14, kWheelSize - 22, c + 14, 8), c, c, degrees), spoke);
    canvas.Fill(Turned(RoundedRect(c - 13, c, c + 13, kWheelSize - 22, 8), c, c, degrees), spoke);
    canvas.Fill(Turned(Ellipse(c, c, 36, 36), c, c, degrees), hub);
    canvas.Fill(Turned(Ellipse(c, c, 24, 24), c, c, degrees), spoke);
    // The yellow top mark shows where straight ahead is.
    canvas.Fill(Turned(RoundedRect(c - 10, 4, c + 10, 36, 4), c, c, degrees), Rgb{255, 210, 51});
}

void DrawMinimapFrame(Canvas& canvas) {
    // A panel with a round window: the map view shows only through the window, and the panel
    // keeps the square corners of the map's viewport out of sight.
    const double c = kWheelSize / 2.0;
    const Rgb panel{30, 42, 56};
    const auto plate = RoundedRect(0, 0, kWheelSize, kWheelSize, 0);
    canvas.Fill([&](double x, double y) { return plate(x, y) && std::hypot(x - c, y - c) > 116; },
                panel);
    canvas.Fill(Ring(c, c, 112, 122), Rgb{236, 239, 241});
    canvas.Fill(Ring(c, c, 108, 112), Rgb{20, 24, 30});
    // North of the map is the vehicle's heading: a notch at the top.
    canvas.Fill(Polygon({{c, 10}, {c - 10, 0}, {c + 10, 0}}), Rgb{255, 210, 51});
}

void DrawMapVehicle(Canvas& canvas) {
    canvas.Fill(Polygon({{64, 10}, {112, 116}, {64, 92}, {16, 116}}), kShade);
    canvas.Fill(Polygon({{64, 24}, {100, 106}, {64, 86}, {28, 106}}), kWhite);
}

void DrawMapCheckpoint(Canvas& canvas) {
    canvas.Fill(Polygon({{64, 6}, {122, 64}, {64, 122}, {6, 64}}), kShade);
    canvas.Fill(Polygon({{64, 18}, {110, 64}, {64, 110}, {18, 64}}), kWhite);
}

void DrawMapDestination(Canvas& canvas) {
    // A chequered flag on a pole inside a disc.
    canvas.Fill(Ellipse(64, 64, 60, 60), kWhite);
    canvas.Fill(RoundedRect(34, 22, 42, 108, 2), kShade);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            if ((row + col) % 2 == 0) {
                const double x = 42 + col * 12;
                const double y = 26 + row * 12;
                canvas.Fill(RoundedRect(x, y, x + 12, y + 12, 0), kShade);
            }
        }
    }
    canvas.Fill(Ring(64, 64, 54, 60), kShade);
}

void DrawMapPlace(Canvas& canvas) {
    // A building with a flat roof and a door: a jail, a court, the depot.
    canvas.Fill(RoundedRect(14, 30, 114, 116, 8), kShade);
    canvas.Fill(RoundedRect(24, 40, 104, 106, 4), kWhite);
    canvas.Fill(RoundedRect(54, 70, 74, 106, 2), kShade);
    for (int i = 0; i < 3; ++i) {
        const double x = 32 + i * 26;
        canvas.Fill(RoundedRect(x, 48, x + 12, 62, 2), kShade);
    }
}

void DrawParkingRing(Canvas& canvas) {
    canvas.Fill(Ring(64, 64, 46, 62), kWhite);
}

void DrawHudButton(Canvas& canvas) {
    canvas.Fill(Ellipse(64, 64, 62, 62), Rgb{20, 28, 38});
    canvas.Fill(Ellipse(64, 64, 58, 58), Rgb{226, 232, 240});
}

void AddDrivingPictures(std::vector<std::pair<std::string, Canvas>>& pictures) {
    const std::pair<const char*, std::function<void(Canvas&)>> icons[] = {
        {"icon_left", [](Canvas& c) { DrawArrow(c, false); }},
        {"icon_right", [](Canvas& c) { DrawArrow(c, true); }},
        {"icon_throttle", [](Canvas& c) { DrawPedal(c, 56); }},
        {"icon_brake", [](Canvas& c) { DrawPedal(c, 84); }},
        {"icon_handbrake", DrawHandbrake},
        {"icon_pause", DrawPause},
        {"icon_camera", DrawCamera},
        {"icon_controls", DrawControlsSwitch},
        {"hud_button", DrawHudButton},
        {"map_vehicle", DrawMapVehicle},
        {"map_checkpoint", DrawMapCheckpoint},
        {"map_destination", DrawMapDestination},
        {"map_place", DrawMapPlace},
        {"parking_ring", DrawParkingRing},
    };
    for (const auto& [name, draw] : icons) {
        Canvas canvas(kIconSize, kIconSize);
        draw(canvas);
        pictures.emplace_back(name, std::move(canvas));
    }
    Canvas frame(kWheelSize, kWheelSize);
    DrawMinimapFrame(frame);
    pictures.emplace_back("minimap_frame", std::move(frame));
    for (int i = 0; i < kWheelFrames; ++i) {
        Canvas wheel(kWheelSize, kWheelSize);
        DrawWheel(wheel, i * 360.0 / kWheelFrames);
        char name[32];
        std::snprintf(name, sizeof name, "steering_wheel_%02d", i);
        pictures.emplace_back(name, std::move(wheel));
    }
}

// ---- The menus' pictures: the padlock, the chooser's tick and the pick frame.

constexpr int kMenuIconSize = 64;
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
    AddDrivingPictures(pictures);
    struct Icon {
        const char* name;
        int size;
        void (*draw)(Canvas&);
    };
    const Icon menuIcons[] = {{"padlock", kMenuIconSize, DrawPadlock},
                              {"tick", kMenuIconSize, DrawTick},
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
