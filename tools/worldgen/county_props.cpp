#include "worldgen/county_props.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "worldgen/sign_lettering.hpp"

namespace lockhaul::county {

using json = nlohmann::json;

// A street lamp: a post on a plinth, an arm out over the kerb held by a brace, and a
// housing with its glowing lens facing down.
void CountyProps::AddLamp(const Vec3& base, const Vec3& towardRoad) {
    std::vector<json>& furniture = layout_.groups().furniture;
    const float foot = base.y + kPavementTop;
    const float yaw = Yaw(towardRoad);
    Piece plinth;
    plinth.name = "LampPlinth";
    plinth.position = {base.x, foot + 0.3f, base.z};
    plinth.yaw = yaw;
    plinth.size = {0.36f, 0.6f, 0.36f};
    plinth.color = "#464a51";
    Add(furniture, plinth);
    Piece pole;
    pole.name = "LampPost";
    pole.primitive = "cylinder";
    pole.position = base + Vec3(0, kPavementTop + 3.0f, 0);
    pole.size = {0.2f, 6.0f, 0.2f};
    pole.color = "#5b5f66";
    pole.collider = true;
    Add(furniture, pole);
    const float reach = 1.5f;
    Piece arm;
    arm.name = "LampArm";
    arm.position = base + towardRoad * (reach * 0.5f) + Vec3(0, kPavementTop + 5.95f, 0);
    arm.yaw = yaw;
    arm.size = {0.1f, 0.1f, reach};
    arm.color = "#5b5f66";
    Add(furniture, arm);
    Piece brace = arm;
    brace.name = "LampBrace";
    brace.position = base + towardRoad * 0.35f + Vec3(0, kPavementTop + 5.6f, 0);
    brace.pitch = -45;
    brace.size = {0.07f, 0.07f, 1.0f};
    Add(furniture, brace);
    Piece housing;
    housing.name = "LampHousing";
    housing.position = base + towardRoad * (reach + 0.25f) + Vec3(0, kPavementTop + 5.9f, 0);
    housing.yaw = yaw;
    housing.size = {0.42f, 0.2f, 0.9f};
    housing.color = "#3c4047";
    Add(furniture, housing);
    Piece head;
    head.name = "Lamp";
    head.position = housing.position - Vec3(0, 0.11f, 0);
    head.yaw = yaw;
    head.size = {0.32f, 0.04f, 0.72f};
    head.color = "#f4f1d0";
    head.lit = false;
    Add(furniture, head);
}

// Three shapes of tree, so a park or a roadside is not one tree copied. All are plain
// vertex-coloured pieces (they join the cell's one draw of plain pieces) and each costs
// fewer triangles than the old sphere on a cylinder: only the broadleaf is rounded.
void CountyProps::AddTree(std::vector<json>& group, const Vec3& base, TreeKind kind) {
    const float turn = layout_.dice().Range(0, 90);
    Piece trunk;
    trunk.name = "Trunk";
    trunk.yaw = turn;
    trunk.color = "#6e4b2a";
    trunk.collider = true;
    Piece leaf;
    leaf.name = "Crown";
    leaf.collider = false;
    auto addTrunk = [&](float width, float length) {
        trunk.size = {width, length, width};
        trunk.position = base + Vec3(0, length * 0.5f, 0);
        Add(group, trunk);
    };
    auto at = [&](float right, float up, float ahead) {
        const float r = turn * kPi / 180.0f;
        return base + Vec3(std::cos(r) * right + std::sin(r) * ahead, up,
                           -std::sin(r) * right + std::cos(r) * ahead);
    };
    switch (kind) {
        case TreeKind::Broadleaf: {
            // A short trunk forking under a crown of two overlapping clumps.
            static const std::array<const char*, 3> greens{"#3f6b2a", "#4f7d33", "#456f2c"};
            const float height = layout_.dice().Range(2.2f, 3.2f);
            const float crown = layout_.dice().Range(3.6f, 5.0f);
            addTrunk(0.45f, height + 0.6f);
            Piece limb = trunk;
            limb.name = "Limb";
            limb.collider = false;
            limb.pitch = -35;
            limb.size = {0.26f, 0.26f, crown * 0.45f};
            limb.position = at(0, height + 0.3f, crown * 0.16f);
            Add(group, limb);
            const int green = layout_.dice().Pick(3);
            leaf.primitive = "sphere";
            leaf.color = greens[green];
            leaf.size = Vec3(crown);
            leaf.position = base + Vec3(0, height + crown * 0.42f, 0);
            Add(group, leaf);
            leaf.color = greens[(green + 1) % 3];
            leaf.size = Vec3(crown * 0.68f);
            leaf.position = at(0, height + crown * 0.6f, crown * 0.42f);
            Add(group, leaf);
            break;
        }
        case TreeKind::Pine: {
            // Tiers of needles that narrow upwards, each a pair of ridged slabs crossed at
            // right angles, darker below where the tier above shades it.
            static const std::array<const char*, 4> tiers{"#244a2a", "#2b5530", "#326036",
                                                          "#3a6b3c"};
            const float height = layout_.dice().Range(7.0f, 9.5f);
            addTrunk(0.38f, height * 0.55f);
            const float width = height * layout_.dice().Range(0.42f, 0.5f);
            float centre = height * 0.35f, below = 0;
            for (int t = 0; t < 4; ++t) {
                const float span = width * (1.0f - 0.24f * static_cast<float>(t));
                const float rise = span * 0.5f;
                // A slab turned 45 degrees on its long axis stands half its diagonal
                // above and below its centre; each tier overlaps the one under it.
                const float half = rise * 0.7071f;
                if (t > 0) {
                    centre += (below + half) * 0.6f;
                }
                below = half;
                leaf.color = tiers[static_cast<size_t>(t)];
                leaf.pitch = 45;
                leaf.size = {span * 0.72f, rise, rise};
                leaf.position = base + Vec3(0, centre, 0);
                for (float cross : {0.0f, 90.0f}) {
                    leaf.yaw = std::fmod(turn + cross + 22.5f * static_cast<float>(t), 360.0f);
                    Add(group, leaf);
                }
            }
            break;
        }
        case TreeKind::Poplar: {
            // A tall, narrow crown: one upright ellipsoid.
            static const std::array<const char*, 3> greens{"#5b8a37", "#4f7f31", "#66943f"};
            const float height = layout_.dice().Range(1.4f, 2.0f);
            const float crown = layout_.dice().Range(6.0f, 8.0f);
            addTrunk(0.32f, height + 1.0f);
            const int green = layout_.dice().Pick(3);
            const float width = crown * 0.36f;
            leaf.primitive = "sphere";
            leaf.color = greens[static_cast<size_t>(green)];
            leaf.size = Vec3(width);
            leaf.scale = {1, crown / width, 1};
            leaf.position = base + Vec3(0, height + crown * 0.5f, 0);
            Add(group, leaf);
            break;
        }
    }
}

// A building with its district's facade on all four sides, capped by a roof of the
// `roof` surface (plain when none: a textured roof costs a draw call in each cell in view,
// more than the draw budget leaves, and from the road the tops are hardly seen). One box shows
// a texture upright on only two of its sides, so a second, turned a quarter round and a hair
// narrower, carries the other two; the roof caps both.
void CountyProps::AddBuilding(std::vector<json>& group, const Piece& house,
                              const std::string& facade, const std::string& roofSurface) {
    constexpr float kInset = 0.05f;
    Piece front = layout_.Skin(house, facade);
    if (front.texture.empty()) {
        Add(group, house);
        return;
    }
    front.size.z -= 2 * kInset;
    front.wrap = Piece::Wrap::Side;
    Add(group, front);
    Piece side = front;
    side.name = house.name + "Side";
    side.collider = false;
    side.yaw = std::fmod(house.yaw + 90.0f, 360.0f);
    side.size = {house.size.z, house.size.y - kInset, house.size.x - 2 * kInset};
    side.position.y -= kInset * 0.5f;
    Add(group, side);
    Piece roof = layout_.Skin(house, roofSurface);
    roof.name = house.name + "Roof";
    roof.collider = false;
    roof.size.y = 0.2f;
    roof.position.y += house.size.y * 0.5f + 0.09f;
    roof.color = "#9a8f86";
    Add(group, roof);
}

// A sign's board, read from the side its yaw faces away from: a dark frame behind the
// coloured face, a white border, and the place's name in white letters (after an arrow
// pointing on, for a direction sign). All unlit and plain, so a board of many strokes is
// still drawn with the cell's other plain pieces.
void CountyProps::AddSignBoard(std::vector<json>& group, const std::string& name,
                               const Vec3& centre, float yaw, Vec2 size, const std::string& color,
                               const std::string& label, bool arrow) {
    const float r = yaw * kPi / 180.0f;
    const Vec3 back{std::sin(r), 0, std::cos(r)};
    // Seen from the front, the reader's right is the board's local +x.
    const Vec3 across = RightOf(back);
    const Vec3 up{0, 1, 0};
    constexpr float kDepth = 0.1f;
    Piece frame;
    frame.name = name + "Frame";
    frame.position = centre + back * (kDepth * 0.5f + 0.03f);
    frame.yaw = yaw;
    frame.size = {size.x + 0.16f, size.y + 0.16f, 0.06f};
    frame.color = "#2f3237";
    Add(group, frame);
    Piece face;
    face.name = name;
    face.position = centre;
    face.yaw = yaw;
    face.size = {size.x, size.y, kDepth};
    face.color = color;
    face.lit = false;
    Add(group, face);
    // Each stroke is a quad facing the reader: two triangles where a box would take twelve.
    Piece paint;
    paint.name = name + "Letter";
    paint.primitive = "quad";
    paint.yaw = yaw;
    paint.color = kWhite;
    paint.lit = false;
    const Vec3 front = centre - back * (kDepth * 0.5f + 0.01f);
    auto stroke = [&](Vec2 at, Vec2 extent) {
        paint.position = front + across * at.x + up * at.y;
        paint.size = {extent.x, extent.y, 0};
        Add(group, paint);
    };
    const float border = 0.07f, inset = 0.08f;
    const Vec2 inner = size * 0.5f - Vec2(inset);
    stroke({0, inner.y}, {inner.x * 2, border});
    stroke({0, -inner.y}, {inner.x * 2, border});
    stroke({inner.x, 0}, {border, inner.y * 2});
    stroke({-inner.x, 0}, {border, inner.y * 2});
    // The lettering fills what the border leaves, less a margin, in whole font cells.
    Vec2 room = size - Vec2(2 * (inset + border + 0.06f));
    float left = -room.x * 0.5f;
    if (arrow) {
        const SignLettering::Block a = SignLettering::ArrowUp();
        const float cell = room.y / a.height;
        for (const SignLettering::Stroke& s : a.strokes) {
            stroke({left + (a.width * 0.5f + s.x + s.width * 0.5f) * cell,
                    (s.y + s.height * 0.5f) * cell},
                   {s.width * cell, s.height * cell});
        }
        const float used = a.width * cell + 0.15f;
        left += used;
        room.x -= used;
    }
    const int lineChars = room.x / room.y > 5.0f ? 12 : 10;
    const SignLettering::Block text = SignLettering::Set(label, lineChars);
    if (text.width <= 0) {
        return;
    }
    const float cell = std::min(room.x / text.width, room.y / text.height);
    const float middle = left + room.x * 0.5f;
    for (const SignLettering::Stroke& s : text.strokes) {
        stroke({middle + (s.x + s.width * 0.5f) * cell, (s.y + s.height * 0.5f) * cell},
               {s.width * cell, s.height * cell});
    }
}

}  // namespace lockhaul::county
