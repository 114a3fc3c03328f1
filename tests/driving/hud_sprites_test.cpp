// The driving screen's pictures drawn by tools/make_menu_sprites: their form, not their bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/asset.hpp"
#include "platform/ui/sprite.hpp"

namespace lockhaul {
namespace {

// Four bytes per pixel, row after row from the top left: on a 128 wide picture At(3, 2) starts at
// byte (2 * 128 + 3) * 4 = 1036, and its alpha is at 1039. Nothing checks the range, and the
// pointer holds only while rgba is left alone.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* At(int x, int y) const { return &rgba[(y * width + x) * 4]; }
    int Alpha(int x, int y) const { return At(x, y)[3]; }
};

// Uses EXPECT throughout because gtest's ASSERT needs a function returning void. A picture that
// fails to load comes back 0 by 0 with no bytes, so a test has to check the size before it reads a
// fixed pixel.
Pixels Read(const std::string& name) {
    Pixels out;
    std::string error;
    const auto sprite = Sprite::LoadAsset(name, error);
    EXPECT_TRUE(sprite) << name << ": " << error;
    if (!sprite) {
        return out;
    }
    EXPECT_FALSE(sprite->solid()) << name;
    out.width = sprite->width();
    out.height = sprite->height();
    EXPECT_TRUE(sprite->ReadPixels(out.rgba, error)) << name << ": " << error;
    return out;
}

class HudSpritesTest : public ::testing::Test {
protected:
    // The asset root is shared by whatever runs in this process, so the old one is kept here and
    // put back in TearDown.
    void SetUp() override {
        previousRoot_ = Assets::Root();
        Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
    }
    void TearDown() override { Assets::SetRoot(previousRoot_); }

private:
    std::filesystem::path previousRoot_;
};

TEST_F(HudSpritesTest, IconsAreWhiteShapesOnClearSquares) {
    for (const char* name :
         {"icon_left", "icon_right", "icon_throttle", "icon_brake", "icon_handbrake", "icon_pause",
          "icon_camera", "icon_controls", "map_vehicle", "map_checkpoint", "map_destination",
          "map_place", "parking_ring"}) {
        const Pixels icon = Read(name);
        ASSERT_EQ(icon.width, 128) << name;
        ASSERT_EQ(icon.height, 128) << name;
        int clear = 0;
        int white = 0;
        for (int y = 0; y < icon.height; ++y) {
            for (int x = 0; x < icon.width; ++x) {
                const unsigned char* p = icon.At(x, y);
                // A comparison adds 0 or 1. Half-transparent edge pixels land in neither count,
                // which is why the limits below are shares and not exact sums.
                clear += p[3] == 0;
                white += p[3] == 255 && p[0] == 255 && p[1] == 255 && p[2] == 255;
            }
        }
        // At 128 by 128 this is 16384, so more than 1638 pixels have to be clear and more than 819
        // pure white.
        const int all = icon.width * icon.height;
        EXPECT_GT(clear, all / 10) << name << ": the shape stands on a clear ground";
        EXPECT_GT(white, all / 20) << name << ": a white shape that its widget tints";
    }
}

TEST_F(HudSpritesTest, TheLeftAndRightArrowsPointTheirWayAndMirrorEachOther) {
    const Pixels left = Read("icon_left");
    const Pixels right = Read("icon_right");
    ASSERT_EQ(left.width, right.width);
    // An arrow's tip is its thin end: the left arrow ends thin at its left, the right one at its
    // right, and the shaft's square end is the taller one.
    const auto inkAt = [](const Pixels& icon, int x) {
        int ink = 0;
        for (int y = 0; y < icon.height; ++y) {
            // Only pixels more than half opaque count, so a soft edge does not make a column look
            // taller.
            ink += icon.Alpha(x, y) > 128;
        }
        return ink;
    };
    // Gives the ink at the left end and then at the right end. It measures one column inside each,
    // as the outermost inked column may be barely touched by the shape's edge.
    const auto ends = [&](const Pixels& icon) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < icon.width; ++x) {
            if (inkAt(icon, x) > 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        return std::pair{inkAt(icon, first + 1), inkAt(icon, last - 1)};
    };
    // The pair runs left to right for both pictures, so the tip comes first for the left arrow and
    // second for the right one.
    const auto [leftTip, leftShaft] = ends(left);
    const auto [rightShaft, rightTip] = ends(right);
    EXPECT_LT(leftTip, leftShaft) << "the left arrow points left";
    EXPECT_LT(rightTip, rightShaft) << "the right arrow points right";
    for (int y = 0; y < left.height; y += 7) {
        for (int x = 0; x < left.width; x += 7) {
            // Column x is held against its mirror: with a width of 128, column 0 meets 127 and
            // column 7 meets 120. The 8 out of 255 leaves room for rounding at the edges.
            EXPECT_NEAR(left.Alpha(x, y), right.Alpha(left.width - 1 - x, y), 8) << x << "," << y;
        }
    }
}

TEST_F(HudSpritesTest, TheWheelIsDrawnTurnedClockwiseInTwentyFourSteps) {
    // The yellow mark at the top of the rim goes round with the turn.
    const struct {
        // One step is 360 / 24 = 15 degrees, so frame 6 is a quarter turn and takes the mark from
        // the top to the right. All four places lie 108 pixels from the centre at 128, with y
        // growing downwards.
        int frame;
        int x, y;  // where its mark is on a 256 square
    } marks[] = {{0, 128, 20}, {6, 236, 128}, {12, 128, 236}, {18, 20, 128}};
    for (const auto& mark : marks) {
        char name[32];
        std::snprintf(name, sizeof name, "steering_wheel_%02d", mark.frame);
        const Pixels wheel = Read(name);
        ASSERT_EQ(wheel.width, 256) << name;
        ASSERT_EQ(wheel.height, 256) << name;
        const unsigned char* p = wheel.At(mark.x, mark.y);
        EXPECT_GT(p[0], 200) << name;
        EXPECT_GT(p[1], 170) << name;
        EXPECT_LT(p[2], 100) << name << ": yellow";
        EXPECT_EQ(wheel.Alpha(2, 2), 0) << name << ": round, clear at its corners";
    }
    std::string error;
    // The last picture and the one past it: numbering starts at 0, so 24 would repeat the upright
    // wheel.
    EXPECT_TRUE(Sprite::LoadAsset("steering_wheel_23", error)) << error;
    EXPECT_FALSE(Sprite::LoadAsset("steering_wheel_24", error)) << "one turn, 24 pictures";
}

TEST_F(HudSpritesTest, TheMinimapFrameIsOpaqueOutsideAndClearInsideItsRoundWindow) {
    const Pixels frame = Read("minimap_frame");
    ASSERT_EQ(frame.width, 256);
    ASSERT_EQ(frame.height, 256);
    // Only the first element names its type; the bare pairs after it take theirs from it.
    for (const auto& [x, y] : {std::pair{1, 1}, {254, 1}, {1, 254}, {254, 254}}) {
        EXPECT_EQ(frame.Alpha(x, y), 255) << "corner " << x << "," << y;
    }
    // The centre, then 88 pixels to its left and 88 below it, so the window has to reach at least
    // that far both ways.
    for (const auto& [x, y] : {std::pair{128, 128}, {40, 128}, {128, 216}}) {
        EXPECT_EQ(frame.Alpha(x, y), 0) << "window " << x << "," << y;
    }
}

}  // namespace
}  // namespace lockhaul
