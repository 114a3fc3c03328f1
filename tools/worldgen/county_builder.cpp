#include "worldgen/county_builder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "worldgen/sign_lettering.hpp"
#include "worldgen/template_json.hpp"

namespace lockhaul {
namespace {

using json = nlohmann::json;
using template_json::Material;
using template_json::R2;
using template_json::ReadVec3;
using template_json::V;

constexpr float kPavementTop = 0.15f;
constexpr float kRoadTop = 0.02f;
constexpr float kMarkTop = 0.03f;
constexpr float kLaneOffset = 2.0f;
constexpr float kCornerCut = 4.0f;
// Straight pieces of kerb that make up one rounded corner.
constexpr int kCornerPieces = 6;
// Level road either side of a bend of the climbing road, metres.
constexpr float kLandingLength = 10.0f;
const char* const kPavementColor = "#a9a59c";
const char* const kKerbColor = "#d6d3cc";
const char* const kWhite = "#f2f2ee";
const char* const kYellow = "#e8c547";

// A heading that rounds to 360 is written as 0.
float Yaw(const Vec3& d) {
    const float yaw = template_json::YawDegrees(d);
    return yaw >= 359.995f ? 0.0f : yaw;
}
Vec3 Flat(const Vec3& v) {
    return {v.x, 0, v.z};
}
Vec3 RightOf(const Vec3& d) {
    return {d.z, 0, -d.x};
}
Vec2 ReadVec2(const json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>()};
}

// A deterministic generator: std::mt19937 is the same everywhere; the distributions are ours.
class Dice {
public:
    explicit Dice(uint32_t seed) : gen_(seed) {}
    float Range(float a, float b) {
        return a + (b - a) * static_cast<float>(gen_() / 4294967296.0);
    }
    int Pick(int count) { return static_cast<int>(gen_() % static_cast<uint32_t>(count)); }

private:
    std::mt19937 gen_;
};

// One coloured primitive of the county.
struct Piece {
    std::string name;
    Vec3 position{0, 0, 0};
    float yaw = 0;
    float pitch = 0;
    Vec3 size{1, 1, 1};
    // Stretches the shape (a sphere into an ellipsoid); colliders keep `size`.
    Vec3 scale{1, 1, 1};
    std::string color;
    std::string primitive = "box";
    bool collider = false;
    std::string tag;
    bool shadows = true;
    bool lit = true;
    // A texture repeated every `tile` metres (across, up or along), tinted by `color`.
    std::string texture;
    Vec2 tile{1, 1};
    // Top: the texture lies on the top face (roads, grass); Side: it stands on the long sides
    // (walls, facades), upright.
    enum class Wrap { Top, Side } wrap = Wrap::Top;
};

// Textured pieces are tinted with their colour lifted halfway to white: the textures carry
// their own shading, and a full-strength tint would darken them to mud.
std::string Tint(const std::string& color) {
    if (color.size() != 7 || color[0] != '#') {
        return color;
    }
    std::ostringstream out;
    out << '#' << std::hex;
    for (int i = 0; i < 3; ++i) {
        const int c = std::stoi(color.substr(1 + 2 * i, 2), nullptr, 16);
        const int lifted = (c + 255 + 1) / 2;
        out << (lifted < 16 ? "0" : "") << lifted;
    }
    return out.str();
}

// Repeats across a length: whole ones on upright faces, so a storey or a plank is never cut.
float Repeats(float length, float tile, bool whole) {
    const float r = length / std::max(0.01f, tile);
    return whole ? std::max(1.0f, std::round(r)) : std::max(0.01f, r);
}

// An upright textured box shows it right way up only on the faces across its local x, so
// its longer side is turned to lie along x (a box is the same turned a quarter round).
Piece Upright(Piece p) {
    if (p.wrap == Piece::Wrap::Side && p.size.z > p.size.x && R2(p.pitch) == 0) {
        std::swap(p.size.x, p.size.z);
        p.yaw = std::fmod(p.yaw + 90.0f, 360.0f);
    }
    return p;
}

json PieceMaterial(const Piece& p) {
    if (p.texture.empty()) {
        return Material(p.color, p.lit);
    }
    Vec2 scale;
    if (p.primitive == "plane") {
        scale = {Repeats(p.size.x, p.tile.x, false), Repeats(p.size.z, p.tile.y, false)};
    } else if (p.wrap == Piece::Wrap::Top) {
        // A box's top face runs its texture's u along z.
        scale = {Repeats(p.size.z, p.tile.y, false), Repeats(p.size.x, p.tile.x, false)};
    } else {
        scale = {Repeats(p.size.x, p.tile.x, true), Repeats(p.size.y, p.tile.y, true)};
    }
    return {{"color", Tint(p.color)},
            {"texture", p.texture},
            {"textureScale", json::array({R2(scale.x), R2(scale.y)})},
            {"lit", p.lit}};
}

json ToJson(const Piece& piece) {
    const Piece p = Upright(piece);
    json o;
    o["name"] = p.name;
    if (!p.tag.empty()) {
        o["tag"] = p.tag;
    }
    o["position"] = V(p.position);
    if (R2(p.yaw) != 0 || R2(p.pitch) != 0) {
        o["rotation"] = json::array({R2(p.pitch), R2(p.yaw), 0});
    }
    if (p.scale != Vec3(1, 1, 1)) {
        o["scale"] = V(p.scale);
    }
    json renderer = {{"type", "MeshRenderer"},
                     {"primitive", p.primitive},
                     {"size", V(p.size)},
                     {"material", PieceMaterial(p)}};
    // Plain pieces all cast shadows: a flat one's shadow is not seen, and one setting keeps a
    // cell's plain pieces in one draw call.
    if (!p.shadows && !p.texture.empty()) {
        renderer["castShadows"] = false;
    }
    json components = json::array({renderer});
    if (p.collider) {
        json collider = {{"type", "BoxCollider"}, {"size", V(p.size)}};
        if (p.tag == "Ground") {  // pavements, kerbs, banks and pads: concrete
            template_json::AddColliderMaterial(collider, {{"friction", 0.8}, {"restitution", 0.2}},
                                               p.name);
        }
        components.push_back(collider);
    }
    o["components"] = components;
    return o;
}

struct Rect {
    Vec2 min, max;
    bool Contains(const Vec2& p, float margin) const {
        return p.x > min.x - margin && p.x < max.x + margin && p.y > min.y - margin &&
               p.y < max.y + margin;
    }
};

struct KindInfo {
    float width = 8;
    float pavement = 0;
    std::string color = "#3b3c3f";
    float lamps = 0;
    float trees = 0;
};

// What leaves a town junction along each axis: nothing, a road or a driveway.
enum class Exit { None, Road, Drive };

class Generator {
public:
    Generator(const json& d, CountyBuilder::Result& out)
        : d_(d), out_(out), dice_(d.value("seed", 9u)) {}

    void Run() {
        cornerRadius_ = d_.at("cornerRadius").get<float>();
        if (!(cornerRadius_ > 0 && cornerRadius_ < 40)) {
            Fail("cornerRadius must be more than 0 and less than 40 metres");
        }
        crossing_ = d_.at("crossingDistance").get<float>();
        ReadKinds();
        ReadGraph();
        AddPlaces();
        ReadExits();
        for (size_t e = 0; e < graph().edges().size(); ++e) {
            BuildEdge(static_cast<int>(e));
        }
        for (size_t n = 0; n < graph().nodes().size(); ++n) {
            BuildNode(static_cast<int>(n));
        }
        BuildTerrain();
        BuildPlaces();
        BuildBlocks();
        BuildContainers();
        BuildWalkways();
        BuildCarLoops();
        BuildRoadside();
        BuildTrees();
        BuildPlacesTable();
        Assemble();
    }

private:
    RoadGraph& graph() { return out_.graph; }
    const RoadGraph::Node& node(int i) { return graph().nodes()[i]; }

    [[noreturn]] static void Fail(const std::string& text) { throw std::runtime_error(text); }

    int NodeIndex(const std::string& name, const std::string& where) {
        const int i = graph().Find(name);
        if (i < 0) {
            Fail(where + ": unknown node \"" + name + "\"");
        }
        return i;
    }

    void ReadKinds() {
        for (const auto& [name, k] : d_.at("roadKinds").items()) {
            KindInfo info;
            info.width = k.at("width").get<float>();
            info.pavement = k.value("pavement", 0.0f);
            info.color = k.value("color", info.color);
            info.lamps = k.value("lamps", 0.0f);
            info.trees = k.value("trees", 0.0f);
            kinds_[name] = info;
        }
    }

    const KindInfo& Kind(const std::string& name) {
        const auto it = kinds_.find(name);
        if (it == kinds_.end()) {
            Fail("unknown road kind \"" + name + "\"");
        }
        return it->second;
    }

    void ReadGraph() {
        for (const auto& [name, p] : d_.at("nodes").items()) {
            graph().AddNode(name, ReadVec3(p));
        }
        int index = 0;
        for (const json& road : d_.at("roads")) {
            const std::string kind = road.at("kind").get<std::string>();
            Kind(kind);
            const std::string where = "roads[" + std::to_string(index++) + "]";
            const auto& path = road.at("path");
            for (size_t i = 0; i + 1 < path.size(); ++i) {
                const int a = NodeIndex(path[i].get<std::string>(), where);
                const int b = NodeIndex(path[i + 1].get<std::string>(), where);
                if (!graph().AddEdge(a, b, kind)) {
                    Fail(where + ": repeated road piece " + node(a).name + "-" + node(b).name);
                }
            }
        }
        for (const json& name : d_.value("barriers", json::array())) {
            barriers_.push_back(NodeIndex(name.get<std::string>(), "barriers"));
        }
    }

    struct Place {
        json def;
        std::string name;
        int access = -1, gate = -1, bay = -1;
        float heading = 0;
        Vec3 forward, right, gatePos;
    };

    void AddPlaces() {
        const float gateDistance = d_.at("gateDistance").get<float>();
        const float bayDistance = d_.at("bayDistance").get<float>();
        for (const json& p : d_.at("places")) {
            Place place;
            place.def = p;
            place.name = p.at("name").get<std::string>();
            place.access = NodeIndex(p.at("access").get<std::string>(), "places." + place.name);
            place.heading = p.at("heading").get<float>();
            const float h = place.heading * kPi / 180.0f;
            place.forward = {std::sin(h), 0, std::cos(h)};
            place.right = RightOf(place.forward);
            const Vec3 origin = node(place.access).position;
            place.gatePos = origin + place.forward * gateDistance;
            place.gate = graph().AddNode(place.name + "Gate", place.gatePos);
            place.bay = graph().AddNode(place.name + "Bay", origin + place.forward * bayDistance);
            if (place.gate < 0 || place.bay < 0) {
                Fail("places." + place.name + ": name used twice");
            }
            graph().AddEdge(place.access, place.gate, "drive");
            graph().AddEdge(place.gate, place.bay, "drive");
            places_.push_back(place);
        }
    }

    // Town junctions are laid out along the axes; each axis direction is a road, a driveway or
    // nothing, which decides where pavements stop and where corners are filled.
    static int AxisOf(const Vec3& d) {
        const std::array<Vec3, 4> axes{Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0),
                                       Vec3(0, 0, -1)};
        for (int i = 0; i < 4; ++i) {
            if (glm::dot(d, axes[i]) > 0.82f) {
                return i;
            }
        }
        return -1;
    }
    static Vec3 Axis(int i) {
        const std::array<Vec3, 4> axes{Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0),
                                       Vec3(0, 0, -1)};
        return axes[i & 3];
    }

    Vec3 Dir(int from, int to) {
        return glm::normalize(Flat(node(to).position - node(from).position));
    }

    void ReadExits() {
        exits_.assign(graph().nodes().size(), {Exit::None, Exit::None, Exit::None, Exit::None});
        townNode_.assign(graph().nodes().size(), false);
        for (size_t e = 0; e < graph().edges().size(); ++e) {
            const auto& edge = graph().edges()[e];
            if (edge.kind == "town") {
                townNode_[edge.a] = townNode_[edge.b] = true;
                const Vec3 step = node(edge.b).position - node(edge.a).position;
                if (std::abs(step.x) > 0.01f && std::abs(step.z) > 0.01f) {
                    Fail("town road " + node(edge.a).name + "-" + node(edge.b).name +
                         " is not along an axis");
                }
            }
        }
        for (size_t e = 0; e < graph().edges().size(); ++e) {
            const auto& edge = graph().edges()[e];
            for (const auto& [from, to] : {std::pair{edge.a, edge.b}, std::pair{edge.b, edge.a}}) {
                if (!townNode_[from]) {
                    continue;
                }
                const int axis = AxisOf(Dir(from, to));
                if (axis >= 0) {
                    exits_[from][axis] = edge.kind == "drive" ? Exit::Drive : Exit::Road;
                }
            }
        }
    }

    int RoadDegree(int n) {
        int count = 0;
        for (int e : graph().EdgesAt(n)) {
            count += graph().edges()[e].kind != "drive";
        }
        return count;
    }

    // Where a piece running along an edge stops short of a junction, metres from its centre:
    // in town, where the rounded kerbs of the corners begin.
    float JunctionTrim(int n) {
        if (RoadDegree(n) < 3) {
            return 0;
        }
        return townNode_[n] ? Kind("town").width * 0.5f + cornerRadius_ : 4.5f;
    }

    // A box along the line from a to b (following its slope), `side` metres to the right,
    // `width` across, its top `top` metres above the line, trimmed at both ends.
    Piece Along(const std::string& name, const Vec3& a, const Vec3& b, float side, float width,
                float thickness, float top, float trimA, float trimB, const std::string& color) {
        const Vec3 flat = Flat(b - a);
        const float h = glm::length(flat);
        const Vec3 d = flat / h;
        const Vec3 start = a + (b - a) * (trimA / h);
        const Vec3 end = b - (b - a) * (trimB / h);
        Piece p;
        p.name = name;
        p.yaw = Yaw(d);
        p.pitch = -std::atan2(b.y - a.y, h) * 180.0f / kPi;
        const Quat q = QuatFromEuler({p.pitch, p.yaw, 0});
        const Vec3 up = q * Vec3(0, 1, 0);
        p.position = (start + end) * 0.5f + RightOf(d) * side + up * (top - thickness * 0.5f);
        p.size = {width, thickness, std::max(0.05f, glm::length(end - start))};
        p.color = color;
        return p;
    }

    void Add(std::vector<json>& group, const Piece& p) { group.push_back(ToJson(p)); }

    // The piece dressed in the county's texture for a kind of surface ("road", "grass", ...,
    // from the description's "textures"); as it was when the county names none for it.
    Piece Skin(Piece p, const std::string& surface) const {
        if (!d_.contains("textures") || !d_.at("textures").contains(surface)) {
            return p;
        }
        const json& look = d_.at("textures").at(surface);
        p.texture = look.at("texture").get<std::string>();
        p.tile = ReadVec2(look.at("tile"));
        p.wrap = look.value("wrap", "top") == "side" ? Piece::Wrap::Side : Piece::Wrap::Top;
        return p;
    }

    // A building with its district's facade on all four sides, capped by a roof of the
    // `roof` surface (plain when none: a textured roof costs a draw call in each cell in view,
    // more than the draw budget leaves, and from the road the tops are hardly seen). One box shows
    // a texture upright on only two of its sides, so a second, turned a quarter round and a hair
    // narrower, carries the other two; the roof caps both.
    void AddBuilding(std::vector<json>& group, const Piece& house, const std::string& facade,
                     const std::string& roofSurface) {
        constexpr float kInset = 0.05f;
        Piece front = Skin(house, facade);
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
        Piece roof = Skin(house, roofSurface);
        roof.name = house.name + "Roof";
        roof.collider = false;
        roof.size.y = 0.2f;
        roof.position.y += house.size.y * 0.5f + 0.09f;
        roof.color = "#9a8f86";
        Add(group, roof);
    }

    void BuildEdge(int e) {
        const auto& edge = graph().edges()[e];
        const KindInfo& k = Kind(edge.kind);
        const Vec3 a = node(edge.a).position;
        const Vec3 b = node(edge.b).position;
        const float half = k.width * 0.5f;
        const std::string id = node(edge.a).name + "-" + node(edge.b).name;
        const Vec3 d = Dir(edge.a, edge.b);
        const Vec3 r = RightOf(d);
        const float h = graph().Length(e);

        const std::vector<std::pair<Vec3, Vec3>> parts = Profile(e);
        // Runs `make(from, to, trimFrom, trimTo)` on each straight part of the edge's surface,
        // the edge's own trims applying at its two ends.
        auto alongParts = [&](float trimA, float trimB, auto make) {
            for (size_t i = 0; i < parts.size(); ++i) {
                make(parts[i].first, parts[i].second, i == 0 ? trimA : 0.0f,
                     i + 1 == parts.size() ? trimB : 0.0f);
            }
        };
        if (a.y > 0.01f || b.y > 0.01f) {
            alongParts(0, 0, [&](const Vec3& from, const Vec3& to, float, float) {
                Piece bank = Skin(Along("Bank " + id, from, to, 0, k.width + 12,
                                        std::max(from.y, to.y) + 2, 0, 0, 0, PlateauColor()),
                                  "grass");
                bank.collider = true;
                bank.tag = "Ground";
                Add(terrain_, bank);
            });
        }
        if (edge.kind == "drive") {
            // A driveway starts at the kerb of the road it leaves and runs past the bay.
            // Where the road runs on past the access it has its own asphalt to start from.
            const bool fromAccess = RoadDegree(edge.a) > 0;
            const float trimA = RoadDegree(edge.a) >= 2 ? half : 0;
            const float trimB = fromAccess ? 0 : -8;
            Add(roads_, Skin(Along("Drive " + id, a, b, 0, k.width, 0.02f, kRoadTop + 0.002f, trimA,
                                   trimB, k.color),
                             "road"));
            return;
        }
        alongParts(0, 0, [&](const Vec3& from, const Vec3& to, float, float) {
            Piece asphalt = Skin(
                Along("Road " + id, from, to, 0, k.width, 0.02f, kRoadTop, 0, 0, k.color), "road");
            asphalt.shadows = false;
            Add(roads_, asphalt);
        });

        const float ta = JunctionTrim(edge.a);
        const float tb = JunctionTrim(edge.b);
        alongParts(ta, tb, [&](const Vec3& from, const Vec3& to, float trimFrom, float trimTo) {
            Piece centre = Along("Centre " + id, from, to, 0, 0.15f, 0.01f, kMarkTop, trimFrom,
                                 trimTo, kYellow);
            centre.shadows = false;
            Add(markings_, centre);
        });
        if (k.pavement <= 0) {
            for (float s : {-1.0f, 1.0f}) {
                alongParts(ta, tb,
                           [&](const Vec3& from, const Vec3& to, float trimFrom, float trimTo) {
                               Piece line = Along("Edge " + id, from, to, s * (half - 0.35f), 0.12f,
                                                  0.01f, kMarkTop, trimFrom, trimTo, kWhite);
                               line.shadows = false;
                               Add(markings_, line);
                           });
            }
            return;
        }
        // Stop lines on the right-hand lane where it meets a junction, behind the crossing.
        const float stopAt = crossing_ + 2.5f;
        if (tb > 0) {
            Piece stop = Along("Stop " + id, a, b, kLaneOffset, 3.6f, 0.01f, kMarkTop,
                               h - stopAt - 0.5f, stopAt, kWhite);
            stop.shadows = false;
            Add(markings_, stop);
        }
        if (ta > 0) {
            Piece stop = Along("Stop " + id, b, a, kLaneOffset, 3.6f, 0.01f, kMarkTop,
                               h - stopAt - 0.5f, stopAt, kWhite);
            stop.shadows = false;
            Add(markings_, stop);
        }
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 perp = r * s;
            const float trimA = SideTrim(edge.a, perp);
            const float trimB = SideTrim(edge.b, perp);
            Piece walk =
                Skin(Along("Pavement " + id, a, b, s * (half + k.pavement * 0.5f), k.pavement,
                           kPavementTop, kPavementTop, trimA, trimB, kPavementColor),
                     "pavement");
            walk.collider = true;
            walk.tag = "Ground";
            Add(pavements_, walk);
            Piece kerb = Along("Kerb " + id, a, b, s * (half + 0.15f), 0.3f, 0.17f, 0.17f, trimA,
                               trimB, kKerbColor);
            kerb.shadows = false;
            Add(pavements_, kerb);
            if (k.lamps > 0) {
                // Lamps stand on the straight pavement, clear of the corners' sweep.
                const float first = std::max(trimA + 2.0f, 12.0f) + (s > 0 ? 0 : k.lamps * 0.5f);
                for (float at = first; at < h - std::max(trimB + 2.0f, 12.0f); at += k.lamps) {
                    const Vec3 base = a + (b - a) * (at / h) + perp * (half + k.pavement - 0.6f);
                    AddLamp(base, -perp);
                }
            }
        }
    }

    // A bend of a climbing road: it gets a level landing, so the two ramps meeting there have
    // one height and neither stands proud of the other across the lane.
    bool Landing(int n) { return node(n).position.y > 0.01f && RoadDegree(n) >= 2; }

    // The edge's surface as straight pieces: level for kLandingLength metres from an end that is
    // a landing, sloped between.
    std::vector<std::pair<Vec3, Vec3>> Profile(int e) {
        const auto& edge = graph().edges()[e];
        const Vec3 a = node(edge.a).position, b = node(edge.b).position;
        const Vec3 d = Dir(edge.a, edge.b);
        const bool landA = Landing(edge.a), landB = Landing(edge.b);
        const Vec3 rampA = landA ? a + d * kLandingLength : a;
        const Vec3 rampB = landB ? b - d * kLandingLength : b;
        std::vector<std::pair<Vec3, Vec3>> parts;
        if (landA) {
            parts.push_back({a, rampA});
        }
        parts.push_back({rampA, rampB});
        if (landB) {
            parts.push_back({rampB, b});
        }
        return parts;
    }

    float SideTrim(int n, const Vec3& perp) {
        if (!townNode_[n]) {
            return 0;
        }
        const int axis = AxisOf(perp);
        if (axis < 0) {
            return 0;
        }
        // The pavement stops where the rounded corner towards that exit begins.
        switch (exits_[n][axis]) {
            case Exit::Road:
            case Exit::Drive:
                return Kind("town").width * 0.5f + cornerRadius_;
            case Exit::None:
                break;
        }
        return 0;
    }

    // A street lamp: a post on a plinth, an arm out over the kerb held by a brace, and a
    // housing with its glowing lens facing down.
    void AddLamp(const Vec3& base, const Vec3& towardRoad) {
        const float foot = base.y + kPavementTop;
        const float yaw = Yaw(towardRoad);
        Piece plinth;
        plinth.name = "LampPlinth";
        plinth.position = {base.x, foot + 0.3f, base.z};
        plinth.yaw = yaw;
        plinth.size = {0.36f, 0.6f, 0.36f};
        plinth.color = "#464a51";
        Add(furniture_, plinth);
        Piece pole;
        pole.name = "LampPost";
        pole.primitive = "cylinder";
        pole.position = base + Vec3(0, kPavementTop + 3.0f, 0);
        pole.size = {0.2f, 6.0f, 0.2f};
        pole.color = "#5b5f66";
        pole.collider = true;
        Add(furniture_, pole);
        const float reach = 1.5f;
        Piece arm;
        arm.name = "LampArm";
        arm.position = base + towardRoad * (reach * 0.5f) + Vec3(0, kPavementTop + 5.95f, 0);
        arm.yaw = yaw;
        arm.size = {0.1f, 0.1f, reach};
        arm.color = "#5b5f66";
        Add(furniture_, arm);
        Piece brace = arm;
        brace.name = "LampBrace";
        brace.position = base + towardRoad * 0.35f + Vec3(0, kPavementTop + 5.6f, 0);
        brace.pitch = -45;
        brace.size = {0.07f, 0.07f, 1.0f};
        Add(furniture_, brace);
        Piece housing;
        housing.name = "LampHousing";
        housing.position = base + towardRoad * (reach + 0.25f) + Vec3(0, kPavementTop + 5.9f, 0);
        housing.yaw = yaw;
        housing.size = {0.42f, 0.2f, 0.9f};
        housing.color = "#3c4047";
        Add(furniture_, housing);
        Piece head;
        head.name = "Lamp";
        head.position = housing.position - Vec3(0, 0.11f, 0);
        head.yaw = yaw;
        head.size = {0.32f, 0.04f, 0.72f};
        head.color = "#f4f1d0";
        head.lit = false;
        Add(furniture_, head);
    }

    void BuildNode(int n) {
        const Vec3 p = node(n).position;
        if (Landing(n)) {
            // Fills the outside of the bend between the two landings; a hair below them, so
            // their own surfaces carry the wheels and no lip stands across the lane.
            Piece pad;
            pad.name = "Pad " + node(n).name;
            pad.size = {16, p.y + 2, 16};
            pad.position = p - Vec3(0, 0.03f + pad.size.y * 0.5f, 0);
            pad.color = PlateauColor();
            pad.collider = true;
            pad.tag = "Ground";
            Add(terrain_, Skin(pad, "grass"));
        }
        if (RoadDegree(n) < 2 && !townNode_[n]) {
            return;
        }
        if (!townNode_[n]) {
            std::string kind;
            for (int e : graph().EdgesAt(n)) {
                if (graph().edges()[e].kind != "drive") {
                    kind = graph().edges()[e].kind;
                }
            }
            const KindInfo& k = Kind(kind);
            Piece patch;
            patch.name = "Junction " + node(n).name;
            patch.primitive = "cylinder";
            patch.size = {k.width, 0.02f, k.width};
            patch.position = p + Vec3(0, kRoadTop - 0.011f, 0);
            patch.color = k.color;
            patch.shadows = false;
            Add(roads_, patch);
            return;
        }
        const KindInfo& k = Kind("town");
        const float half = k.width * 0.5f;
        const float outer = half + k.pavement;
        Piece patch;
        patch.name = "Junction " + node(n).name;
        patch.size = {k.width, 0.02f, k.width};
        patch.position = p + Vec3(0, kRoadTop - 0.01f, 0);
        patch.color = k.color;
        patch.shadows = false;
        Add(roads_, Skin(patch, "road"));
        for (int i = 0; i < 4; ++i) {
            const Vec3 u = Axis(i);
            const Vec3 v = Axis(i + 1);
            const Exit eu = exits_[n][i];
            const Exit ev = exits_[n][(i + 1) & 3];
            if (eu == Exit::Road && ev == Exit::Road) {
                AddRoundCorner(n, u, v, half, 0);
            } else if (eu == Exit::Road && ev == Exit::Drive) {
                AddRoundCorner(n, u, v, half, k.pavement);
            } else if (eu == Exit::Drive && ev == Exit::Road) {
                AddRoundCorner(n, v, u, half, k.pavement);
            }
            if (eu == Exit::None) {
                AddPavement("Pavement " + node(n).name, p + u * ((half + outer) * 0.5f), Yaw(v),
                            {k.pavement, kPavementTop, outer * 2});
                AddKerb(n, p + u * (half + 0.15f), Yaw(v), {0.3f, 0.17f, k.width});
            }
        }
    }

    // A pavement corner whose kerb is a quarter circle of the corner radius, tangent to the kerb
    // lines `half` metres either side of the junction's axes u and v, so a long vehicle turning
    // from its lane at the junction's radius sweeps round it clear of the kerb. Between two
    // roads it is filled up to the circle's centre; beside a driveway (`band` > 0, along v) the
    // road's pavement of that width follows the curve until it has turned away from the road.
    void AddRoundCorner(int n, const Vec3& u, const Vec3& v, float half, float band) {
        const float radius = cornerRadius_;
        const Vec3 centre = node(n).position + (u + v) * (half + radius);
        auto angleOf = [](int i) { return 0.5f * kPi * static_cast<float>(i) / kCornerPieces; };
        auto onArc = [&](int i) {
            return centre - u * (radius * std::sin(angleOf(i))) -
                   v * (radius * std::cos(angleOf(i)));
        };
        for (int i = 0; i < kCornerPieces; ++i) {
            if (band > 0 && radius * (1.0f - std::cos(angleOf(i))) >= band) {
                break;
            }
            const Vec3 p0 = onArc(i), p1 = onArc(i + 1);
            const Vec3 mid = (p0 + p1) * 0.5f;
            const float chord = glm::length(p1 - p0);
            const float toCentre = glm::length(Flat(mid - centre));
            const float depth = band > 0 ? std::min(band, toCentre) : toCentre;
            const Vec3 out = Flat(mid - centre) / toCentre;
            AddPavement("Corner " + node(n).name, mid - out * (depth * 0.5f), Yaw(out),
                        {chord + 0.05f, kPavementTop, depth});
            AddKerb(n, mid - out * 0.15f, Yaw(out), {chord + 0.05f, 0.17f, 0.3f});
        }
    }

    // A slab of pavement standing on the ground at `at`, solid, walked on.
    void AddPavement(const std::string& name, const Vec3& at, float yaw, const Vec3& size) {
        Piece slab;
        slab.name = name;
        slab.position = at + Vec3(0, size.y * 0.5f, 0);
        slab.yaw = yaw;
        slab.size = size;
        slab.color = kPavementColor;
        slab.collider = true;
        slab.tag = "Ground";
        Add(pavements_, Skin(slab, "pavement"));
    }

    // The kerb stones along a junction's pavement edge: seen only, the pavement is the step.
    void AddKerb(int n, const Vec3& at, float yaw, const Vec3& size) {
        Piece kerb;
        kerb.name = "Kerb " + node(n).name;
        kerb.position = at + Vec3(0, size.y * 0.5f, 0);
        kerb.yaw = yaw;
        kerb.size = size;
        kerb.color = kKerbColor;
        kerb.shadows = false;
        Add(pavements_, kerb);
    }

    std::string PlateauColor() {
        const json& plateaus = d_.value("plateaus", json::array());
        return plateaus.empty() ? "#6f7d4e" : plateaus[0].value("color", "#6f7d4e");
    }

    Piece FlatBox(const std::string& name, const Rect& r, float top, float thickness,
                  const std::string& color) {
        Piece p;
        p.name = name;
        p.size = {r.max.x - r.min.x, thickness, r.max.y - r.min.y};
        p.position = {(r.min.x + r.max.x) * 0.5f, top - thickness * 0.5f,
                      (r.min.y + r.max.y) * 0.5f};
        p.color = color;
        p.shadows = false;
        return p;
    }

    void BuildTerrain() {
        for (const json& pl : d_.value("plateaus", json::array())) {
            const Rect r{ReadVec2(pl.at("min")), ReadVec2(pl.at("max"))};
            const float height = pl.at("height").get<float>();
            Piece top = FlatBox("Plateau", r, height, height + 2, pl.value("color", "#6f7d4e"));
            top.collider = true;
            top.tag = "Ground";
            top.shadows = true;
            Add(terrain_, Skin(top, "grass"));
            exclusions_.push_back(r);
            // Hillsides falling away on every side, so the plateau reads as a hill.
            const float run = pl.value("slope", 0.0f);
            if (run > 0) {
                const Vec2 c = (r.min + r.max) * 0.5f;
                const Vec2 half = (r.max - r.min) * 0.5f;
                const std::array<Vec2, 4> outward{Vec2(0, -1), Vec2(0, 1), Vec2(-1, 0), Vec2(1, 0)};
                for (const Vec2& o : outward) {
                    const float reach = std::abs(o.x) * half.x + std::abs(o.y) * half.y;
                    const float across = 2 * (std::abs(o.y) * half.x + std::abs(o.x) * half.y);
                    const Vec2 edge = c + o * reach;
                    const Vec2 foot = edge + o * run;
                    Piece side = Along("Hillside", {foot.x, 0, foot.y}, {edge.x, height, edge.y}, 0,
                                       across, height + 2, 0, 0, 0, pl.value("color", "#6f7d4e"));
                    side.collider = true;
                    side.tag = "Ground";
                    Add(terrain_, Skin(side, "grass"));
                    const Vec2 lo = glm::min(edge - Vec2(o.y, o.x) * (across * 0.5f), foot);
                    const Vec2 hi = glm::max(edge + Vec2(o.y, o.x) * (across * 0.5f), foot);
                    exclusions_.push_back(Rect{lo, hi});
                }
            }
        }
        if (d_.contains("water")) {
            const json& w = d_.at("water");
            const Rect r{ReadVec2(w.at("min")), ReadVec2(w.at("max"))};
            Add(terrain_, FlatBox("Water", r, 0.03f, 0.02f, w.value("color", "#2e6f95")));
            // A low quay wall keeps vehicles out of the water.
            Piece quay = FlatBox("Quay", Rect{{r.max.x, r.min.y}, {r.max.x + 1.2f, r.max.y}}, 0.9f,
                                 1.0f, "#8e8e8a");
            quay.collider = true;
            quay.shadows = true;
            Add(terrain_, quay);
            exclusions_.push_back(r);
        }
        for (const json& area : d_.value("areas", json::array())) {
            const Rect r{ReadVec2(area.at("min")), ReadVec2(area.at("max"))};
            Add(terrain_, FlatBox(area.value("name", "Area"), r, 0.012f, 0.01f,
                                  area.at("color").get<std::string>()));
            exclusions_.push_back(r);
        }
    }

    Vec3 Local(const Place& p, float lx, float lz) {
        return p.gatePos + p.right * lx + p.forward * lz;
    }

    void PlaceBox(std::vector<json>& group, const Place& p, const std::string& name, float lx,
                  float lz, const Vec3& size, float bottom, const std::string& color,
                  bool collider = true, const std::string& primitive = "box",
                  const std::string& surface = "") {
        Piece piece;
        piece.name = name;
        piece.primitive = primitive;
        piece.position = Local(p, lx, lz) + Vec3(0, bottom + size.y * 0.5f, 0);
        piece.yaw = p.heading;
        piece.size = size;
        piece.color = color;
        piece.collider = collider;
        if (name == "Building") {
            AddBuilding(group, piece, surface, p.def.value("roof", ""));
        } else {
            Add(group, surface.empty() ? piece : Skin(piece, surface));
        }
    }

    void BuildPlaces() {
        const Vec2 baySize = ReadVec2(d_.at("baySize"));
        const float bayAt = d_.at("bayDistance").get<float>() - d_.at("gateDistance").get<float>();
        for (const Place& p : places_) {
            std::vector<json> group;
            const json& def = p.def;
            const std::string kind = def.at("kind").get<std::string>();
            const Vec2 size = ReadVec2(def.at("size"));
            const float wall = def.at("wall").get<float>();
            const std::string wallColor = def.at("wallColor").get<std::string>();
            const float base = p.gatePos.y;
            const float w = size.x, dd = size.y;
            const bool fence = kind == "yard" || kind == "fenced";
            const float thick = fence ? 0.2f : (kind == "fort" ? 1.6f : 0.8f);
            const float opening = 6.5f;
            const std::string wallSurface = fence ? "fence" : "wall";

            // Floor, so the compound reads as a place of its own.
            const std::map<std::string, std::string> floors{
                {"yard", "#7d7b76"},  {"walled", "#9c9a94"}, {"loading", "#b8b2a4"},
                {"docks", "#85837e"}, {"fenced", "#8b8a70"}, {"fort", "#8f8370"},
                {"prison", "#a3a39e"}};
            const auto floor = floors.find(kind);
            if (floor == floors.end()) {
                Fail("places." + p.name + ": unknown kind \"" + kind + "\"");
            }
            {
                Piece f;
                f.name = "Floor";
                f.position = Local(p, 0, dd * 0.5f) + Vec3(0, base + 0.005f, 0);
                f.yaw = p.heading;
                f.size = {w, 0.01f, dd};
                f.color = floor->second;
                f.shadows = false;
                Add(group, f);
            }
            if (kind == "loading") {
                for (float s : {-1.0f, 1.0f}) {
                    PlaceBox(group, p, "Wall", s * w * 0.5f, dd * 0.5f, {thick, wall, dd}, base,
                             wallColor, true, "box", wallSurface);
                }
            } else {
                const float sideLength = (w * 0.5f - opening);
                for (float s : {-1.0f, 1.0f}) {
                    PlaceBox(group, p, "Wall", s * (opening + sideLength * 0.5f), 0,
                             {sideLength, wall, thick}, base, wallColor, true, "box", wallSurface);
                    PlaceBox(group, p, "Wall", s * w * 0.5f, dd * 0.5f, {thick, wall, dd}, base,
                             wallColor, true, "box", wallSurface);
                    PlaceBox(group, p, "GatePost", s * (opening + 0.6f), 0,
                             {1.2f, wall + 1.0f, 1.2f}, base, "#6e6a62");
                }
                PlaceBox(group, p, "Wall", 0, dd, {w, wall, thick}, base, wallColor, true, "box",
                         wallSurface);
            }
            if (fence) {
                // Posts make a chain-link fence read as one from a distance.
                for (float s : {-1.0f, 1.0f}) {
                    for (float z = 0; z <= dd + 0.01f; z += 10.0f) {
                        PlaceBox(group, p, "FencePost", s * w * 0.5f, z, {0.3f, wall + 0.4f, 0.3f},
                                 base, "#5f6368", false);
                    }
                }
            }
            for (float sx : {-1.0f, 1.0f}) {
                for (float sz : {0.0f, 1.0f}) {
                    const float lx = sx * w * 0.5f;
                    const float lz = sz * dd;
                    if (kind == "walled" || kind == "prison") {
                        PlaceBox(group, p, "Tower", lx, lz, {4, wall + 4, 4}, base, "#8a857b", true,
                                 "box", "wall");
                    } else if (kind == "fort") {
                        PlaceBox(group, p, "Tower", lx, lz, {7, wall + 5, 7}, base, "#8b7e67", true,
                                 "cylinder");
                    } else if (kind == "fenced") {
                        PlaceBox(group, p, "TowerLeg", lx, lz, {1.2f, 7, 1.2f}, base, "#5a5f45");
                        PlaceBox(group, p, "TowerCabin", lx, lz, {3.6f, 2.6f, 3.6f}, base + 7,
                                 "#6b7350");
                        PlaceBox(group, p, "TowerRoof", lx, lz, {4.4f, 0.3f, 4.4f}, base + 9.6f,
                                 "#3f4432", false);
                    }
                }
            }
            for (const json& b : def.value("buildings", json::array())) {
                const float bw = b.at(2).get<float>(), bd = b.at(3).get<float>(),
                            bh = b.at(4).get<float>();
                PlaceBox(group, p, "Building", b.at(0).get<float>(), b.at(1).get<float>(),
                         {bw, bh, bd}, base, b.at(5).get<std::string>(), true, "box",
                         def.value("facade", ""));
                if (kind == "loading") {
                    // The courthouse's columns face the square.
                    for (float z = b.at(1).get<float>() - bd * 0.5f + 4;
                         z < b.at(1).get<float>() + bd * 0.5f - 2; z += 6.0f) {
                        PlaceBox(group, p, "Column", b.at(0).get<float>() - bw * 0.5f - 2, z,
                                 {1.0f, bh - 2, 1.0f}, base, "#f0ebe0", true, "cylinder");
                    }
                }
            }
            // The marked parking bay.
            const float hx = baySize.x * 0.5f, hz = baySize.y * 0.5f;
            for (float s : {-1.0f, 1.0f}) {
                Piece side;
                side.name = "BayLine";
                side.position = Local(p, s * hx, bayAt) + Vec3(0, base + kMarkTop - 0.005f, 0);
                side.yaw = p.heading;
                side.size = {0.2f, 0.01f, baySize.y};
                side.color = kWhite;
                side.shadows = false;
                Add(group, side);
                Piece end = side;
                end.position = Local(p, 0, bayAt + s * hz) + Vec3(0, base + kMarkTop - 0.005f, 0);
                end.size = {baySize.x, 0.01f, 0.2f};
                Add(group, end);
            }
            // A painted P in the far half of the bay, upright to a driver pulling in.
            {
                const SignLettering::Block letter = SignLettering::Set("P", 1);
                const float cell =
                    std::min(baySize.x * 0.5f / letter.width, baySize.y * 0.3f / letter.height);
                const Vec2 middle{0, bayAt + hz * 0.45f};
                Piece paint;
                paint.name = "BayLetter";
                paint.yaw = p.heading;
                paint.color = kWhite;
                paint.shadows = false;
                for (const SignLettering::Stroke& st : letter.strokes) {
                    // The reader faces into the bay, the place's right to their right.
                    paint.position = Local(p, middle.x + (st.x + st.width * 0.5f) * cell,
                                           middle.y + (st.y + st.height * 0.5f) * cell) +
                                     Vec3(0, base + kMarkTop - 0.005f, 0);
                    paint.size = {st.width * cell, 0.01f, st.height * cell};
                    Add(group, paint);
                }
            }
            // Sign at the roadside.
            Piece post;
            post.name = "SignPost";
            post.primitive = "cylinder";
            post.position = Local(p, opening + 3, -4) + Vec3(0, base + 2.2f, 0);
            post.size = {0.2f, 4.4f, 0.2f};
            post.color = "#d0d0d0";
            Add(group, post);
            AddSignBoard(group, "SignBoard", Local(p, opening + 3, -4) + Vec3(0, base + 4.6f, 0),
                         p.heading, {4.5f, 1.4f}, def.at("signColor").get<std::string>(),
                         def.at("label").get<std::string>(), false);

            json obj = {{"name", p.name}, {"children", group}};
            placeGroups_.push_back(obj);
            const Vec3 c0 = Local(p, -w * 0.5f, 0), c1 = Local(p, w * 0.5f, dd);
            exclusions_.push_back(Rect{{std::min(c0.x, c1.x), std::min(c0.z, c1.z)},
                                       {std::max(c0.x, c1.x), std::max(c0.z, c1.z)}});
        }
    }

    void BuildBlocks() {
        int index = 0;
        for (const json& block : d_.value("blocks", json::array())) {
            const std::string where = "blocks[" + std::to_string(index++) + "]";
            const Vec3 a = node(NodeIndex(block.at("from").get<std::string>(), where)).position;
            const Vec3 b = node(NodeIndex(block.at("to").get<std::string>(), where)).position;
            const float inset = 8.0f;
            const Rect r{{std::min(a.x, b.x) + inset, std::min(a.z, b.z) + inset},
                         {std::max(a.x, b.x) - inset, std::max(a.z, b.z) - inset}};
            exclusions_.push_back(r);
            // The block's own ground runs up to the back of the pavement.
            const Rect yard{r.min - Vec2(1, 1), r.max + Vec2(1, 1)};
            const std::string district = block.at("district").get<std::string>();
            if (district == "park") {
                BuildPark(r, yard);
                continue;
            }
            if (district == "square") {
                BuildSquare(r, yard);
                continue;
            }
            const json& rule = d_.at("districts").at(district);
            Add(blocks_, FlatBox("BlockGround", yard, 0.012f, 0.01f, "#8f8b84"));
            FillBlock(r, inset, rule);
        }
    }

    // Buildings along the four sides of a block, fronts on the pavement, a yard in the middle.
    void FillBlock(const Rect& r, float inset, const json& rule) {
        const Vec2 widths = ReadVec2(rule.at("width"));
        const Vec2 depths = ReadVec2(rule.at("depth"));
        const Vec2 heights = ReadVec2(rule.at("height"));
        const auto& colors = rule.at("colors");
        const float maxDepth = depths.y;
        struct Row {
            Vec2 start;
            Vec2 along;
            Vec2 inward;
            float length;
        };
        const float sx = r.max.x - r.min.x;
        const float sz = r.max.y - r.min.y;
        // The rows along the front leave the block's corners to the rounded pavements.
        const float corner = std::max(0.0f, Kind("town").width * 0.5f + cornerRadius_ - inset);
        const std::array<Row, 4> rows{
            Row{{r.min.x + corner, r.min.y}, {1, 0}, {0, 1}, sx - 2 * corner},
            Row{{r.max.x - corner, r.max.y}, {-1, 0}, {0, -1}, sx - 2 * corner},
            Row{{r.min.x, r.max.y - maxDepth - 1}, {0, -1}, {1, 0}, sz - 2 * maxDepth - 2},
            Row{{r.max.x, r.min.y + maxDepth + 1}, {0, 1}, {-1, 0}, sz - 2 * maxDepth - 2}};
        for (const Row& row : rows) {
            float at = 0;
            while (at < row.length) {
                float width = dice_.Range(widths.x, widths.y);
                if (at + width > row.length) {
                    width = row.length - at;
                    if (width < widths.x * 0.6f) {
                        break;
                    }
                }
                const float depth = dice_.Range(depths.x, depths.y);
                const float height = std::round(dice_.Range(heights.x, heights.y));
                const Vec2 c =
                    row.start + row.along * (at + width * 0.5f) + row.inward * (depth * 0.5f);
                Piece house;
                house.name = "Building";
                house.position = {c.x, height * 0.5f, c.y};
                house.yaw = Yaw({row.inward.x, 0, row.inward.y});
                house.size = {width, height, depth};
                house.color =
                    colors.at(dice_.Pick(static_cast<int>(colors.size()))).get<std::string>();
                house.collider = true;
                AddBuilding(blocks_, house, rule.value("facade", ""), rule.value("roof", ""));
                if (height > 14) {
                    Piece roof = house;
                    roof.name = "RoofUnit";
                    roof.size = {width * 0.4f, 2.0f, depth * 0.4f};
                    roof.position.y = height + 1.0f;
                    roof.color = "#6b6e73";
                    roof.collider = false;
                    Add(blocks_, roof);
                }
                at += width + std::round(dice_.Range(0, 2));
            }
        }
    }

    enum class TreeKind { Broadleaf, Pine, Poplar };

    // Three shapes of tree, so a park or a roadside is not one tree copied. All are plain
    // vertex-coloured pieces (they join the cell's one draw of plain pieces) and each costs
    // fewer triangles than the old sphere on a cylinder: only the broadleaf is rounded.
    void AddTree(std::vector<json>& group, const Vec3& base, TreeKind kind) {
        const float turn = dice_.Range(0, 90);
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
                const float height = dice_.Range(2.2f, 3.2f);
                const float crown = dice_.Range(3.6f, 5.0f);
                addTrunk(0.45f, height + 0.6f);
                Piece limb = trunk;
                limb.name = "Limb";
                limb.collider = false;
                limb.pitch = -35;
                limb.size = {0.26f, 0.26f, crown * 0.45f};
                limb.position = at(0, height + 0.3f, crown * 0.16f);
                Add(group, limb);
                const int green = dice_.Pick(3);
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
                const float height = dice_.Range(7.0f, 9.5f);
                addTrunk(0.38f, height * 0.55f);
                const float width = height * dice_.Range(0.42f, 0.5f);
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
                const float height = dice_.Range(1.4f, 2.0f);
                const float crown = dice_.Range(6.0f, 8.0f);
                addTrunk(0.32f, height + 1.0f);
                const int green = dice_.Pick(3);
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

    void BuildPark(const Rect& r, const Rect& yard) {
        Add(blocks_, FlatBox("Park", yard, 0.012f, 0.01f, "#6a9a4a"));
        const Vec2 c = (r.min + r.max) * 0.5f;
        Add(blocks_, FlatBox("Path", Rect{{r.min.x, c.y - 1.5f}, {r.max.x, c.y + 1.5f}}, 0.02f,
                             0.01f, "#c9b99a"));
        Add(blocks_, FlatBox("Path", Rect{{c.x - 1.5f, r.min.y}, {c.x + 1.5f, r.max.y}}, 0.021f,
                             0.01f, "#c9b99a"));
        Piece pond;
        pond.name = "Pond";
        pond.primitive = "cylinder";
        pond.position = {c.x + 22, 0.02f, c.y + 22};
        pond.size = {18, 0.02f, 18};
        pond.color = "#3a7ca5";
        pond.shadows = false;
        Add(blocks_, pond);
        for (float x = r.min.x + 6; x < r.max.x - 4; x += 14) {
            for (float z = r.min.y + 6; z < r.max.y - 4; z += 14) {
                const Vec3 p{x + dice_.Range(-3, 3), 0, z + dice_.Range(-3, 3)};
                if (std::abs(p.x - c.x) < 4 || std::abs(p.z - c.y) < 4 ||
                    glm::length(Vec2(p.x - c.x - 22, p.z - c.y - 22)) < 12) {
                    continue;
                }
                AddTree(blocks_, p, dice_.Pick(3) == 0 ? TreeKind::Poplar : TreeKind::Broadleaf);
            }
        }
    }

    void BuildSquare(const Rect& r, const Rect& yard) {
        Add(blocks_, FlatBox("Square", yard, 0.02f, 0.01f, "#cdbfa6"));
        const Vec2 c{(r.min.x + r.max.x) * 0.5f, r.min.y + 30};
        Piece basin;
        basin.name = "Fountain";
        basin.primitive = "cylinder";
        basin.position = {c.x, 0.4f, c.y};
        basin.size = {10, 0.8f, 10};
        basin.color = "#b7b1a3";
        basin.collider = true;
        Add(blocks_, basin);
        Piece column = basin;
        column.name = "Statue";
        column.position = {c.x, 2.8f, c.y};
        column.size = {1.2f, 4.0f, 1.2f};
        column.color = "#7e8c8d";
        Add(blocks_, column);
        for (float x = r.min.x + 6; x < r.max.x; x += 16) {
            // A formal row of poplars along the square's edge.
            AddTree(blocks_, {x, 0, r.min.y + 4}, TreeKind::Poplar);
        }
    }

    void BuildContainers() {
        const auto& colors = d_.value("containerColors", json::array({"#c0392b"}));
        for (const json& row : d_.value("containers", json::array())) {
            const Vec2 from = ReadVec2(row.at("from"));
            const Vec2 step = ReadVec2(row.at("step"));
            const int count = row.at("count").get<int>();
            const Vec2 dir = glm::normalize(step);
            for (int i = 0; i < count; ++i) {
                const Vec2 at = from + step * static_cast<float>(i);
                const int stack = 1 + dice_.Pick(3);
                for (int level = 0; level < stack; ++level) {
                    Piece box;
                    box.name = "Container";
                    box.position = {at.x, 1.3f + 2.6f * level, at.y};
                    box.yaw = Yaw({dir.x, 0, dir.y});
                    box.size = {2.5f, 2.6f, 12.0f};
                    box.color =
                        colors.at(dice_.Pick(static_cast<int>(colors.size()))).get<std::string>();
                    box.collider = true;
                    Add(docks_, Skin(box, "container"));
                }
                exclusions_.push_back(Rect{at - Vec2(7, 7), at + Vec2(7, 7)});
            }
        }
    }

    static json Route(const std::string& name, const std::vector<Vec3>& points, bool pedestrian,
                      const std::vector<int>& crossings, float speed) {
        json pts = json::array();
        for (const Vec3& p : points) {
            pts.push_back(V(p));
        }
        json route = {{"type", "TrafficRoute"},
                      {"points", pts},
                      {"loop", true},
                      {"pedestrian", pedestrian},
                      {"speed", speed}};
        if (!crossings.empty()) {
            route["crossings"] = crossings;
        }
        return {{"name", name}, {"components", json::array({route})}};
    }

    void BuildWalkways() {
        const float cd = d_.at("crossingDistance").get<float>();
        const KindInfo& town = Kind("town");
        const float half = town.width * 0.5f;
        const float walk = half + town.pavement * 0.5f;
        int index = 0;
        for (const json& w : d_.value("walkways", json::array())) {
            const std::string where = "walkways[" + std::to_string(index) + "]";
            const int a = NodeIndex(w.at(0).get<std::string>(), where);
            const int b = NodeIndex(w.at(1).get<std::string>(), where);
            const int e = graph().EdgeBetween(a, b);
            if (e < 0 || graph().edges()[e].kind != "town") {
                Fail(where + ": not a town road");
            }
            const Vec3 pa = node(a).position, pb = node(b).position;
            const Vec3 d = Dir(a, b);
            const Vec3 r = RightOf(d);
            const Vec3 ca = pa + d * cd, cb = pb - d * cd;
            for (const Vec3& c : {ca, cb}) {
                for (int k = 0; k < 7; ++k) {
                    Piece stripe;
                    stripe.name = "Zebra";
                    stripe.position = c + r * (-3.0f + k) + Vec3(0, kMarkTop - 0.005f, 0);
                    stripe.yaw = Yaw(d);
                    stripe.size = {0.5f, 0.01f, 3.0f};
                    stripe.color = kWhite;
                    stripe.shadows = false;
                    Add(markings_, stripe);
                }
            }
            const Vec3 up{0, kPavementTop, 0};
            // Along one pavement, over the far crossing, back along the other, over the near one.
            const std::vector<Vec3> points{ca + r * walk + up, cb + r * walk + up,
                                           cb - r * walk + up, ca - r * walk + up};
            routes_.push_back(
                Route("Walkway" + std::to_string(++index), points, true, {1, 3}, 1.3f));
        }
    }

    void BuildCarLoops() {
        int index = 0;
        for (const json& loop : d_.value("carLoops", json::array())) {
            const std::string where = "carLoops[" + std::to_string(index) + "]";
            std::vector<int> ring;
            for (size_t i = 0; i < loop.size(); ++i) {
                const int a = NodeIndex(loop[i].get<std::string>(), where);
                const int b = NodeIndex(loop[(i + 1) % loop.size()].get<std::string>(), where);
                const std::vector<int> path = graph().ShortestPath(a, b);
                if (path.empty()) {
                    Fail(where + ": no road from " + node(a).name + " to " + node(b).name);
                }
                ring.insert(ring.end(), path.begin(), path.end() - 1);
            }
            std::vector<Vec3> poly;
            for (int n : ring) {
                poly.push_back(node(n).position);
            }
            float area = 0;
            for (size_t i = 0; i < poly.size(); ++i) {
                const Vec3& p = poly[i];
                const Vec3& q = poly[(i + 1) % poly.size()];
                area += p.x * q.z - q.x * p.z;
            }
            // Clockwise seen from above, so the right-hand lane is on the block's side and the
            // loops of neighbouring blocks never cross: every turn is a right turn.
            if (area > 0) {
                std::reverse(poly.begin(), poly.end());
            }
            std::vector<Vec3> lane;
            const size_t count = poly.size();
            for (size_t i = 0; i < count; ++i) {
                const Vec3& prev = poly[(i + count - 1) % count];
                const Vec3& at = poly[i];
                const Vec3& next = poly[(i + 1) % count];
                const Vec3 d1 = glm::normalize(Flat(at - prev));
                const Vec3 d2 = glm::normalize(Flat(next - at));
                const Vec3 n1 = RightOf(d1), n2 = RightOf(d2);
                const Vec3 corner = at + (n1 + n2) * (kLaneOffset / (1.0f + glm::dot(n1, n2)));
                if (glm::dot(d1, d2) > 0.94f) {
                    lane.push_back(corner);
                } else {
                    lane.push_back(corner - d1 * kCornerCut);
                    lane.push_back(corner + d2 * kCornerCut);
                }
            }
            routes_.push_back(Route("CarLoop" + std::to_string(++index), lane, false, {}, 10.0f));
        }
    }

    static float DistanceToSegment(const Vec2& p, const Vec2& a, const Vec2& b) {
        const Vec2 ab = b - a;
        const float t =
            std::clamp(glm::dot(p - a, ab) / std::max(1e-6f, glm::dot(ab, ab)), 0.0f, 1.0f);
        return glm::length(p - (a + ab * t));
    }

    bool Free(const Vec2& p, float clearance) {
        for (const Rect& r : exclusions_) {
            if (r.Contains(p, 2.0f)) {
                return false;
            }
        }
        for (const auto& e : graph().edges()) {
            const Vec3 a = node(e.a).position, b = node(e.b).position;
            if (DistanceToSegment(p, {a.x, a.z}, {b.x, b.z}) < clearance) {
                return false;
            }
        }
        return true;
    }

    void BuildTrees() {
        for (size_t e = 0; e < graph().edges().size(); ++e) {
            const auto& edge = graph().edges()[e];
            const KindInfo& k = Kind(edge.kind);
            if (k.trees <= 0) {
                continue;
            }
            const Vec3 a = node(edge.a).position, b = node(edge.b).position;
            const float h = graph().Length(static_cast<int>(e));
            const Vec3 r = RightOf(Dir(edge.a, edge.b));
            for (float at = 10; at < h - 10; at += k.trees) {
                for (float s : {-1.0f, 1.0f}) {
                    const float off = k.width * 0.5f + dice_.Range(5, 9);
                    const float shift = dice_.Range(-4, 4);
                    Vec3 p = a + (b - a) * ((at + shift) / h) + r * (s * off);
                    const float bankHalf = (k.width + 12) * 0.5f;
                    if (p.y > 0.01f && off < bankHalf) {
                        p.y = a.y + (b.y - a.y) * ((at + shift) / h);
                    } else {
                        p.y = 0;
                    }
                    if (p.y > 0.01f || !Free({p.x, p.z}, k.width * 0.5f + 4)) {
                        continue;
                    }
                    // The hill is pine country; the lowland roads have all three.
                    const int pick = dice_.Pick(edge.kind == "hill" ? 4 : 3);
                    AddTree(furniture_, p,
                            pick == 0   ? TreeKind::Broadleaf
                            : pick == 1 ? TreeKind::Poplar
                                        : TreeKind::Pine);
                }
            }
        }
    }

    json P(const Vec3& v) { return V(v); }

    // A guard booth beside each road barrier, and direction signs where roads leave for a place.
    void BuildRoadside() {
        for (int n : barriers_) {
            const int e = graph().EdgesAt(n).front();
            const Vec3 d = Dir(n, graph().Other(e, n));
            const KindInfo& k = Kind(graph().edges()[e].kind);
            Piece booth;
            booth.name = "GuardBooth";
            booth.position =
                node(n).position + RightOf(d) * (k.width * 0.5f + 3.5f) + Vec3(0, 1.4f, 0);
            booth.yaw = Yaw(d);
            booth.size = {2.6f, 2.8f, 2.6f};
            booth.color = "#c8c2b4";
            booth.collider = true;
            Add(furniture_, booth);
            Piece roof = booth;
            roof.name = "BoothRoof";
            roof.position.y = 2.95f;
            roof.size = {3.2f, 0.3f, 3.2f};
            roof.color = "#7b2d26";
            roof.collider = false;
            Add(furniture_, roof);
        }
        struct Look {
            std::string color, label;
        };
        std::map<std::string, Look> colors;
        for (const Place& p : places_) {
            colors[p.name] = {p.def.at("signColor").get<std::string>(),
                              p.def.at("label").get<std::string>()};
        }
        int index = 0;
        for (const json& sign : d_.value("signs", json::array())) {
            const std::string where = "signs[" + std::to_string(index++) + "]";
            const int a = NodeIndex(sign.at("at").get<std::string>(), where);
            const int b = NodeIndex(sign.at("toward").get<std::string>(), where);
            const int e = graph().EdgeBetween(a, b);
            const auto color = colors.find(sign.at("place").get<std::string>());
            if (e < 0 || color == colors.end()) {
                Fail(where + ": no road there or no such place");
            }
            const KindInfo& k = Kind(graph().edges()[e].kind);
            const Vec3 d = Dir(a, b);
            // On the right before the junction, facing the traffic that comes to it.
            const float side =
                k.pavement > 0 ? k.width * 0.5f + k.pavement - 0.5f : k.width * 0.5f + 2.5f;
            const Vec3 base = node(a).position - d * 16.0f + RightOf(d) * side;
            Piece post;
            post.name = "SignPost";
            post.primitive = "cylinder";
            post.position = base + Vec3(0, 1.6f, 0);
            post.size = {0.15f, 3.2f, 0.15f};
            post.color = "#d0d0d0";
            post.collider = true;
            Add(furniture_, post);
            AddSignBoard(furniture_, "DirectionSign", base + Vec3(0, 3.2f, 0), Yaw(d), {3.0f, 1.2f},
                         color->second.color, color->second.label, true);
        }
    }

    // A sign's board, read from the side its yaw faces away from: a dark frame behind the
    // coloured face, a white border, and the place's name in white letters (after an arrow
    // pointing on, for a direction sign). All unlit and plain, so a board of many strokes is
    // still drawn with the cell's other plain pieces.
    void AddSignBoard(std::vector<json>& group, const std::string& name, const Vec3& centre,
                      float yaw, Vec2 size, const std::string& color, const std::string& label,
                      bool arrow) {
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

    void BuildPlacesTable() {
        json places = json::array();
        for (const Place& p : places_) {
            const Vec3 bay = node(p.bay).position;
            places.push_back(
                {{"name", p.name},
                 {"label", p.def.at("label")},
                 {"access", P(node(p.access).position)},
                 {"gate", {{"position", P(p.gatePos)}, {"yaw", R2(p.heading)}}},
                 {"bay",
                  {{"position", P(bay)}, {"yaw", R2(p.heading)}, {"size", d_.at("baySize")}}},
                 {"start",
                  {{"position", P(bay)}, {"yaw", R2(std::fmod(p.heading + 180.0f, 360.0f))}}}});
        }
        json barriers = json::array();
        for (int n : barriers_) {
            const int e = graph().EdgesAt(n).front();
            barriers.push_back({{"name", node(n).name},
                                {"position", P(node(n).position)},
                                {"yaw", R2(Yaw(Dir(n, graph().Other(e, n))))}});
        }
        json routes = json::array();
        for (const json& pair : d_.value("routes", json::array())) {
            const std::string from = pair.at(0).get<std::string>();
            const std::string to = pair.at(1).get<std::string>();
            const int a = NodeIndex(from + "Bay", "routes");
            const int b = NodeIndex(to + "Bay", "routes");
            const std::vector<int> path = graph().ShortestPath(a, b);
            if (path.size() < 2) {
                Fail("routes: no road from " + from + " to " + to);
            }
            json checkpoints = json::array();
            json gates = json::array();
            float length = 0;
            for (size_t i = 1; i < path.size(); ++i) {
                length += graph().Length(graph().EdgeBetween(path[i - 1], path[i]));
                const int n = path[i];
                const Vec3 inDir = Dir(path[i - 1], n);
                const bool last = i + 1 == path.size();
                const bool isGate =
                    std::find(barriers_.begin(), barriers_.end(), n) != barriers_.end() ||
                    node(n).name == to + "Gate" || node(n).name == from + "Gate";
                if (isGate) {
                    gates.push_back({{"name", node(n).name},
                                     {"position", P(node(n).position)},
                                     {"yaw", R2(Yaw(inDir))}});
                }
                if (i == 1 || node(n).name == from + "Gate") {
                    continue;  // still leaving the start's own yard
                }
                bool mark = last || RoadDegree(n) >= 3 || node(n).name == to + "Gate";
                if (!last) {
                    const Vec3 outDir = Dir(n, path[i + 1]);
                    mark = mark || glm::dot(inDir, outDir) < 0.966f;
                }
                if (mark && node(n).name != from) {
                    checkpoints.push_back(P(node(n).position));
                }
            }
            routes.push_back({{"from", from},
                              {"to", to},
                              {"length", R2(length)},
                              {"checkpoints", checkpoints},
                              {"gates", gates}});
        }
        out_.places = {{"places", places}, {"barriers", barriers}, {"routes", routes}};
    }

    json GroundMaterial(float size) const {
        Piece ground;
        ground.primitive = "plane";
        ground.size = {size, 1, size};
        ground.color = d_.at("ground").at("color").get<std::string>();
        return PieceMaterial(Skin(ground, "grass"));
    }

    void Assemble() {
        const json& g = d_.at("ground");
        const float size = g.at("size").get<float>();
        json ground = {{"name", "Ground"},
                       {"tag", "Ground"},
                       {"position", V({0, 0, 0})},
                       {"components", json::array({{{"type", "BoxCollider"},
                                                    {"size", V({size, 1, size})},
                                                    {"center", V({0, -0.5f, 0})},
                                                    {"friction", 0.9},
                                                    {"restitution", 0.2}},
                                                   {{"type", "MeshRenderer"},
                                                    {"primitive", "plane"},
                                                    {"size", V({size, 1, size})},
                                                    {"castShadows", false},
                                                    {"material", GroundMaterial(size)}}})}};
        json spawner = {{"name", "Traffic"},
                        {"components", json::array({{{"type", "TrafficSpawner"},
                                                     {"cars", d_.value("cars", 12)},
                                                     {"pedestrians", d_.value("pedestrians", 16)},
                                                     {"seed", d_.value("seed", 9)}}})}};
        auto group = [](const std::string& name, std::vector<json>& children) {
            return json{{"name", name}, {"children", children}};
        };
        json children = json::array({ground, group("Terrain", terrain_), group("Roads", roads_),
                                     group("Markings", markings_), group("Pavements", pavements_),
                                     group("Blocks", blocks_), group("Places", placeGroups_),
                                     group("Docks", docks_), group("Furniture", furniture_),
                                     group("Routes", routes_), spawner});
        out_.prefab = {{"objects", json::array({{{"name", "County"}, {"children", children}}})}};
    }

    const json& d_;
    CountyBuilder::Result& out_;
    Dice dice_;
    std::map<std::string, KindInfo> kinds_;
    std::vector<Place> places_;
    std::vector<int> barriers_;
    std::vector<std::array<Exit, 4>> exits_;
    std::vector<bool> townNode_;
    float cornerRadius_ = 0;
    float crossing_ = 0;
    std::vector<Rect> exclusions_;
    std::vector<json> terrain_, roads_, markings_, pavements_, blocks_, placeGroups_, docks_,
        furniture_, routes_;
};

void WriteObject(const json& object, std::string& out) {
    if (!object.contains("children")) {
        out += object.dump();
        return;
    }
    json head = object;
    head.erase("children");
    std::string text = head.dump();
    text.pop_back();
    out += text;
    out += text.size() > 1 ? ", \"children\": [\n" : "\"children\": [\n";
    const json& children = object.at("children");
    for (size_t i = 0; i < children.size(); ++i) {
        WriteObject(children[i], out);
        out += i + 1 < children.size() ? ",\n" : "\n";
    }
    out += "]}";
}

}  // namespace

bool CountyBuilder::Build(const nlohmann::json& description, Result& out, std::string& error) {
    out = Result{};
    try {
        Generator(description, out).Run();
    } catch (const std::exception& e) {
        error = std::string("county description: ") + e.what();
        return false;
    }
    return true;
}

bool CountyBuilder::BuildFile(const std::filesystem::path& path, Result& out, std::string& error) {
    json description;
    return template_json::ReadFile(path, description, error) && Build(description, out, error);
}

std::string CountyBuilder::PrefabText(const nlohmann::json& prefab) {
    std::string out = "{\"objects\": [\n";
    const json& objects = prefab.at("objects");
    for (size_t i = 0; i < objects.size(); ++i) {
        WriteObject(objects[i], out);
        out += i + 1 < objects.size() ? ",\n" : "\n";
    }
    out += "]}\n";
    return out;
}

std::string CountyBuilder::PlacesText(const nlohmann::json& places) {
    return places.dump(1) + "\n";
}

}  // namespace lockhaul
