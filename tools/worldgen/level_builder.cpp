#include "worldgen/level_builder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "worldgen/template_json.hpp"

namespace lockhaul {
namespace {

using json = nlohmann::json;
using template_json::Material;
using template_json::R2;
using template_json::ReadVec3;
using template_json::V;
using template_json::YawDegrees;

// A gate's two leaves: pivots either side of the road, arms meeting in the middle, open at
// 80 degrees like a real barrier's arm.
constexpr float kLeafPivot = 4.5f;
constexpr float kLeafArm = 4.4f;
constexpr int kLeafBands = 4;
constexpr float kLeafOpenAngle = 80.0f;
// Segments shorter than this are the last metres through a gate into a bay: no gate goes there.
constexpr float kApproachLength = 30.0f;
// A gate this close to a segment stands on it and gets its own checkpoint.
constexpr float kOnSegment = 1.0f;
// A checkpoint this close to another one is the same place.
constexpr float kSamePoint = 5.0f;

json Yaw(float yaw) {
    return json::array({0, R2(yaw), 0});
}

// Distance from p to the segment a-b on the ground plane, and where along it (0..1).
float SegmentDistance(const Vec3& p, const Vec3& a, const Vec3& b, float& along) {
    const glm::vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
    const float len2 = glm::dot(ab, ab);
    along = len2 > 0 ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(ap - ab * along);
}

struct Gate {
    std::string name;
    Vec3 position{0};
    float yaw = 0;
};

class Generator {
public:
    Generator(const json& description, const json& places) : d_(description), places_(places) {}

    std::vector<LevelBuilder::Level> Run() {
        std::vector<LevelBuilder::Level> out;
        const json& levels = d_.at("levels");
        for (size_t i = 0; i < levels.size(); ++i) {
            out.push_back(BuildLevel(static_cast<int>(i) + 1, levels[i]));
        }
        return out;
    }

private:
    const json& Place(const std::string& name) {
        for (const json& place : places_.at("places")) {
            if (place.at("name") == name) {
                return place;
            }
        }
        throw std::runtime_error("unknown place " + name);
    }
    const json& Route(const std::string& from, const std::string& to) {
        for (const json& route : places_.at("routes")) {
            if (route.at("from") == from && route.at("to") == to) {
                return route;
            }
        }
        throw std::runtime_error("no route from " + from + " to " + to);
    }

    LevelBuilder::Level BuildLevel(int number, const json& entry) {
        char id[16];
        std::snprintf(id, sizeof id, "%02d", number);
        const std::string root = std::string("Level") + id;
        const std::string from = entry.at("from"), to = entry.at("to");
        const int gateCount = entry.at("gates"), pieces = entry.at("cargo"),
                  allowance = entry.at("allowance");
        if (gateCount < 1 || pieces < 0 || allowance < 0) {
            throw std::runtime_error("level " + std::to_string(number) + ": bad counts");
        }
        const json& origin = Place(from);
        const json& destination = Place(to);
        const json& route = Route(from, to);

        // The chain starts on the road outside the origin's gate.
        std::vector<Vec3> points;
        const Vec3 access = ReadVec3(origin.at("access"));
        for (const json& p : route.at("checkpoints")) {
            points.push_back(ReadVec3(p));
        }
        if (points.empty() || glm::distance(points.front(), access) > kSamePoint) {
            points.insert(points.begin(), access);
        }

        const std::vector<Gate> gates = PickGates(route, gateCount, points);

        LevelBuilder::Level level;
        level.file = std::string("level_") + id;
        const json& start = origin.at("start");
        level.startPosition = ReadVec3(start.at("position"));
        level.startYaw = start.at("yaw").get<float>();

        json children = json::array();
        children.push_back(Checkpoints(root, points));
        children.push_back(Gates(root, gates));
        children.push_back(Zone(destination.at("bay")));
        if (pieces > 0) {
            children.push_back(Cargo(pieces, allowance, level.startPosition, level.startYaw));
        }
        level.prefab = {{"objects", json::array({{{"name", root}, {"children", children}}})}};
        return level;
    }

    // The destination's gate first, then the barriers on the way from the end backwards, then
    // the origin's gate; a level with more gates than that gets barriers of its own in the middle
    // of the longest stretches.
    std::vector<Gate> PickGates(const json& route, int count, std::vector<Vec3>& points) {
        std::vector<Gate> listed;
        for (const json& g : route.at("gates")) {
            listed.push_back({g.at("name"), ReadVec3(g.at("position")), g.at("yaw").get<float>()});
        }
        std::vector<Gate> order;
        if (!listed.empty()) {
            order.push_back(listed.back());
            for (size_t i = listed.size() - 1; i-- > 1;) {
                order.push_back(listed[i]);
            }
            if (listed.size() > 1) {
                order.push_back(listed.front());
            }
        }
        std::vector<Gate> picked(order.begin(),
                                 order.begin() + std::min<size_t>(order.size(), count));
        // A gate standing on the road between two checkpoints is a checkpoint of its own.
        for (const Gate& gate : picked) {
            InsertOnRoute(points, gate.position);
        }
        int extra = 0;
        while (static_cast<int>(picked.size()) < count) {
            size_t longest = 0;
            float best = 0;
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                const float len = glm::distance(points[i], points[i + 1]);
                if (len > best) {
                    best = len;
                    longest = i;
                }
            }
            if (best < kApproachLength * 2) {
                throw std::runtime_error("no room on the route for another gate");
            }
            const Vec3 a = points[longest], b = points[longest + 1];
            const Vec3 mid = (a + b) * 0.5f;
            picked.push_back({"RoadGate" + std::to_string(++extra), mid, YawDegrees(b - a)});
            points.insert(points.begin() + static_cast<long>(longest) + 1, mid);
        }
        // Along the route, so the map lists them in driving order.
        std::stable_sort(picked.begin(), picked.end(), [&](const Gate& x, const Gate& y) {
            return DistanceAlong(points, x.position) < DistanceAlong(points, y.position);
        });
        return picked;
    }

    // How far along the route the point nearest to p lies, metres.
    static float DistanceAlong(const std::vector<Vec3>& points, const Vec3& p) {
        float best = 1e9f, at = 0, walked = 0;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            float along = 0;
            const float len = glm::distance(points[i], points[i + 1]);
            const float d = SegmentDistance(p, points[i], points[i + 1], along);
            if (d < best - 1e-3f) {
                best = d;
                at = walked + along * len;
            }
            walked += len;
        }
        return at;
    }

    static void InsertOnRoute(std::vector<Vec3>& points, const Vec3& p) {
        for (const Vec3& q : points) {
            if (glm::distance(glm::vec2(q.x, q.z), glm::vec2(p.x, p.z)) < kSamePoint) {
                return;
            }
        }
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            float along = 0;
            if (SegmentDistance(p, points[i], points[i + 1], along) < kOnSegment) {
                const Vec3 at = points[i] + (points[i + 1] - points[i]) * along;
                points.insert(points.begin() + static_cast<long>(i) + 1, Vec3(p.x, at.y, p.z));
                return;
            }
        }
    }

    json Checkpoints(const std::string& root, const std::vector<Vec3>& points) {
        json list = json::array();
        for (size_t i = 0; i < points.size(); ++i) {
            json script = {{"type", "CheckPointScript"}};
            if (i + 1 < points.size()) {
                script["nextChk"] = root + "/Checkpoints/Checkpoint" + std::to_string(i + 2);
            }
            list.push_back({{"name", "Checkpoint" + std::to_string(i + 1)},
                            {"tag", "CarArrowTarget"},
                            {"active", i == 0},
                            {"position", V(points[i])},
                            {"components",
                             {{{"type", "BoxCollider"},
                               {"isTrigger", true},
                               {"size", {10, 6, 10}},
                               {"center", {0, 3, 0}}},
                              {{"type", "MeshRenderer"},
                               {"primitive", "cylinder"},
                               {"size", {6, 0.1, 6}},
                               {"material", Material("#33c3ff80", false)}},
                              script}}});
        }
        return {{"name", "Checkpoints"}, {"children", list}};
    }

    // Swings a leaf's arm up about the gate's length; the right leaf turns the other way.
    static json LeafAnimator(const std::string& arm, float turn) {
        return {{"type", "Animator"},          {"arm", arm},
                {"axis", {0, 0, turn}},        {"closedAngle", 0},
                {"openAngle", kLeafOpenAngle}, {"swingSeconds", 0.6}};
    }

    static json Box(const std::string& name, const json& position, const json& size,
                    const std::string& color, bool lit = true) {
        return {{"name", name},
                {"position", position},
                {"components",
                 {{{"type", "MeshRenderer"},
                   {"primitive", "box"},
                   {"size", size},
                   {"material", Material(color, lit)}}}}};
    }

    // One leaf of a gate: a post at the road's edge (side -1 left, 1 right) and an arm reaching
    // to the middle of the road, red and white in bands, a red lamp at its tip. Two short arms
    // rather than one across the road, so an open one stands no higher than a lamp post and
    // stays in the chase camera's view.
    static json Leaf(int side, const std::string& gatePath) {
        const float out = static_cast<float>(side);
        json arm = json::array();
        arm.push_back(
            Box("Pole", {R2(-out * kLeafArm * 0.5f), 0, 0}, {R2(kLeafArm), 0.14, 0.14}, "#f2f2ee"));
        for (int band = 0; band < kLeafBands; ++band) {
            const float centre = (2.0f * band + 1.5f) * kLeafArm / (2.0f * kLeafBands);
            arm.push_back(Box("Band", {R2(-out * centre), 0, 0},
                              {R2(kLeafArm / (2 * kLeafBands)), 0.16, 0.16}, "#d42a2a"));
        }
        arm.push_back(Box("Lamp", {R2(-out * (kLeafArm - 0.1f)), 0.14, 0}, {0.14, 0.12, 0.2},
                          "#ff3b2e", true));
        json leaf = {{"name", side < 0 ? "Left" : "Right"},
                     {"position", {R2(out * kLeafPivot), 0, 0}},
                     {"children",
                      {Box("Post", {0, 0.6, 0}, {0.4, 1.2, 0.4}, "#d0d0d0"),
                       Box("Cap", {0, 1.25, 0}, {0.5, 0.1, 0.5}, "#d42a2a"),
                       {{"name", "Arm"}, {"position", {0, 1.1, 0}}, {"children", arm}}}}};
        if (side > 0) {
            leaf["components"] = {LeafAnimator(gatePath + "/Right/Arm", -1)};
        }
        return leaf;
    }

    json Gates(const std::string& root, const std::vector<Gate>& gates) {
        json list = json::array();
        for (size_t i = 0; i < gates.size(); ++i) {
            const std::string name = "Gate" + std::to_string(i + 1);
            const std::string path = root + "/Gates/" + name;
            const json leaves = {Leaf(-1, path), Leaf(1, path)};
            json icon = {{"name", "MapIcon"},
                         {"position", {0, 6, 0}},
                         {"components",
                          {{{"type", "SpriteRenderer"},
                            {"sprite", "ring"},
                            {"color", d_.value("gateIcon", std::string("#FFD233"))},
                            {"size", {4, 4}},
                            {"billboard", true},
                            {"layer", 8}},
                           {{"type", "MapPoint"}, {"MapPointMidPoint", "truck_map_marker"}}}}};
            list.push_back({{"name", name},
                            {"position", V(gates[i].position)},
                            {"rotation", Yaw(gates[i].yaw)},
                            {"components",
                             {{{"type", "BoxCollider"},
                               {"isTrigger", true},
                               {"size", {10, 5, 16}},
                               {"center", {0, 2.5, 0}}},
                              LeafAnimator(path + "/Left/Arm", 1),
                              {{"type", "BarrierController"},
                               {"Barrier", path},
                               {"SecondLeaf", path + "/Right"}}}},
                            {"children", {leaves[0], leaves[1], icon}}});
        }
        return {{"name", "Gates"}, {"children", list}};
    }

    json Zone(const json& bay) {
        const json size = bay.at("size");
        return {{"name", "ParkingZone"},
                {"position", V(ReadVec3(bay.at("position")))},
                {"rotation", Yaw(bay.at("yaw").get<float>())},
                {"components",
                 {{{"type", "MeshRenderer"},
                   {"primitive", "box"},
                   {"size", {size.at(0), 0.05, size.at(1)}},
                   {"material", Material("#ffd23380", false)}},
                  {{"type", "BoxCollider"},
                   {"isTrigger", true},
                   {"size", {size.at(0), 4, size.at(1)}},
                   {"center", {0, 2, 0}}},
                  {{"type", "ParkingHandler"}, {"maxValue", 1}}}}};
    }

    // Wooden crate boards, one crate face to a repeat, tinted by the crate block's colour.
    static json CrateMaterial(const json& crate) {
        json material = Material(crate.at("color"), true);
        material["texture"] = crate.value("texture", std::string("crate"));
        material["textureScale"] = {1, 1};
        return material;
    }

    // The crate's box with the surface values the crate block gives (none: the defaults).
    static json CrateCollider(const json& crate, float size) {
        json collider = {{"type", "BoxCollider"}, {"size", {size, size, size}}};
        if (crate.contains("material")) {
            template_json::AddColliderMaterial(collider, crate.at("material"), "crate material");
        }
        return collider;
    }

    // Crates in two columns and three rows on the bed, a second layer above the first.
    json Cargo(int pieces, int allowance, const Vec3& start, float yaw) {
        const json& crate = d_.at("crate");
        const float size = crate.at("size"), bedTop = crate.at("bedTop"), layer = crate.at("layer");
        const json& lowest = crate.at("columns");
        // Higher layers may stand in fewer columns, on the middle of the crates below.
        const json& upper = crate.contains("upperColumns") ? crate.at("upperColumns") : lowest;
        const json& rows = crate.at("rows");
        if (lowest.empty() || upper.empty() || rows.empty()) {
            throw std::runtime_error("crate: columns, upperColumns and rows need an entry each");
        }
        const float rad = yaw * kPi / 180.0f;
        const Vec3 forward(std::sin(rad), 0, std::cos(rad)),
            right(std::cos(rad), 0, -std::sin(rad));
        json list = json::array();
        size_t level = 0;
        size_t n = 0;  // place within the layer
        for (int i = 0; i < pieces; ++i) {
            // A layer of fewer columns is full sooner: the next crate starts the layer above.
            if (n == (level == 0 ? lowest : upper).size() * rows.size()) {
                ++level;
                n = 0;
            }
            const json& columns = level == 0 ? lowest : upper;
            const float x = columns.at(n % columns.size()).get<float>();
            const float z = rows.at(n / columns.size()).get<float>();
            ++n;
            const float y = bedTop + size * 0.5f + layer * static_cast<float>(level);
            const Vec3 at = start + right * x + forward * z + Vec3(0, y, 0);
            list.push_back({{"name", "Crate" + std::to_string(i + 1)},
                            {"position", V(at)},
                            {"rotation", Yaw(yaw)},
                            {"components",
                             {{{"type", "Rigidbody"}, {"mass", crate.at("mass")}},
                              CrateCollider(crate, size),
                              {{"type", "MeshRenderer"},
                               {"primitive", "box"},
                               {"size", {size, size, size}},
                               {"material", CrateMaterial(crate)}},
                              {{"type", "InactiveOnCollisionWithGround"}}}}});
        }
        return {{"name", "Cargo"},
                {"components",
                 {{{"type", "LevelFailOnEmptyTrailer"}, {"TotalActiveObjects", allowance}}}},
                {"children", list}};
    }

    const json& d_;
    const json& places_;
};

}  // namespace

bool LevelBuilder::Build(const nlohmann::json& levels, const nlohmann::json& places,
                         std::vector<Level>& out, std::string& error) {
    out.clear();
    return template_json::Guarded("level list", error,
                                  [&] { out = Generator(levels, places).Run(); });
}

bool LevelBuilder::BuildFiles(const std::filesystem::path& assets, std::vector<Level>& out,
                              std::string& error) {
    json levels, places;
    return template_json::ReadFile(assets / "world" / "levels.json", levels, error) &&
           template_json::ReadFile(assets / "world" / "places.json", places, error) &&
           Build(levels, places, out, error);
}

std::string LevelBuilder::PrefabText(const nlohmann::json& prefab) {
    return prefab.dump(2) + "\n";
}

}  // namespace lockhaul
