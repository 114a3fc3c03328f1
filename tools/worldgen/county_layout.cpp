/*
 * Reads the county description into the state that the feature builders share: road kinds, the
 * road graph, places with their gates and bays, and the exits of each town junction. The
 * constructor does the reading and throws on the first bad entry, so a finished layout has passed
 * its checks. Afterwards the builders ask it for directions, junction shapes, surface looks and
 * free ground. Nodes are handled by their index in the graph, and names are looked up just while
 * reading.
 */
#include "worldgen/county_layout.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "worldgen/template_json.hpp"

namespace lockhaul::county {
namespace {

using json = nlohmann::json;

// Projects p onto the line and clamps to the ends. For a segment from (0,0) to (10,0), the point
// (5,3) gives t 0.5 and distance 3, while (13,4) gives t 1.3, cut to 1, and distance 5. The lower
// bound on the divisor covers a segment whose ends coincide.
float DistanceToSegment(const Vec2& p, const Vec2& a, const Vec2& b) {
    const Vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(1e-6f, glm::dot(ab, ab)), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

}  // namespace

CountyLayout::CountyLayout(const json& description, RoadGraph& graph)
    : d_(description), graph_(graph), dice_(description.value("seed", 9u)) {
    cornerRadius_ = d_.at("cornerRadius").get<float>();
    if (!(cornerRadius_ > 0 && cornerRadius_ < 40)) {
        Fail("cornerRadius must be more than 0 and less than 40 metres");
    }
    crossing_ = d_.at("crossingDistance").get<float>();
    // The order matters: ReadGraph checks each road against the kinds, AddPlaces looks up nodes
    // that ReadGraph added, and ReadExits sizes its tables by the final number of nodes.
    ReadKinds();
    ReadGraph();
    AddPlaces();
    ReadExits();
}

void CountyLayout::Fail(const std::string& text) {
    throw std::runtime_error(text);
}

int CountyLayout::NodeIndex(const std::string& name, const std::string& where) const {
    const int i = graph_.Find(name);
    if (i < 0) {
        Fail(where + ": unknown node \"" + name + "\"");
    }
    return i;
}

void CountyLayout::ReadKinds() {
    for (const auto& [name, k] : d_.at("roadKinds").items()) {
        RoadKind info;
        info.width = k.at("width").get<float>();
        info.pavement = k.value("pavement", 0.0f);
        info.color = k.value("color", info.color);
        info.lamps = k.value("lamps", 0.0f);
        info.trees = k.value("trees", 0.0f);
        kinds_[name] = info;
    }
}

const RoadKind& CountyLayout::Kind(const std::string& name) const {
    const auto it = kinds_.find(name);
    if (it == kinds_.end()) {
        Fail("unknown road kind \"" + name + "\"");
    }
    return it->second;
}

void CountyLayout::ReadGraph() {
    // The JSON library keeps object keys sorted, so node indices follow the names' alphabetical
    // order and not their order in the description.
    for (const auto& [name, p] : d_.at("nodes").items()) {
        graph_.AddNode(name, template_json::ReadVec3(p));
    }
    int index = 0;
    for (const json& road : d_.at("roads")) {
        const std::string kind = road.at("kind").get<std::string>();
        // Called for its check alone: an unknown kind throws here, before an edge can carry it.
        Kind(kind);
        const std::string where = "roads[" + std::to_string(index++) + "]";
        const auto& path = road.at("path");
        // A path A, B, C becomes the edges A-B and B-C. Writing i + 1 < size instead of i < size -
        // 1 keeps an empty path from wrapping round to a huge unsigned count.
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const int a = NodeIndex(path[i].get<std::string>(), where);
            const int b = NodeIndex(path[i + 1].get<std::string>(), where);
            if (!graph_.AddEdge(a, b, kind)) {
                Fail(where + ": repeated road piece " + node(a).name + "-" + node(b).name);
            }
        }
    }
    for (const json& name : d_.value("barriers", json::array())) {
        barriers_.push_back(NodeIndex(name.get<std::string>(), "barriers"));
    }
}

void CountyLayout::AddPlaces() {
    const float gateDistance = d_.at("gateDistance").get<float>();
    const float bayDistance = d_.at("bayDistance").get<float>();
    for (const json& p : d_.at("places")) {
        Place place;
        place.def = p;
        place.name = p.at("name").get<std::string>();
        place.access = NodeIndex(p.at("access").get<std::string>(), "places." + place.name);
        place.heading = p.at("heading").get<float>();
        // Heading 0 faces +z with +x on the right; heading 90 faces +x with -z on the right.
        const float h = place.heading * kPi / 180.0f;
        place.forward = {std::sin(h), 0, std::cos(h)};
        place.right = RightOf(place.forward);
        const Vec3 origin = node(place.access).position;
        place.gatePos = origin + place.forward * gateDistance;
        place.gate = graph_.AddNode(place.name + "Gate", place.gatePos);
        place.bay = graph_.AddNode(place.name + "Bay", origin + place.forward * bayDistance);
        // AddNode answers with a negative index for a name already in the graph. The test comes
        // before the edges, so such an index never reaches AddEdge.
        if (place.gate < 0 || place.bay < 0) {
            Fail("places." + place.name + ": name used twice");
        }
        graph_.AddEdge(place.access, place.gate, "drive");
        graph_.AddEdge(place.gate, place.bay, "drive");
        places_.push_back(place);
    }
}

// Town junctions are laid out along the axes; each axis direction is a road, a driveway or
// nothing, which decides where pavements stop and where corners are filled.
int CountyLayout::AxisOf(const Vec3& d) {
    // The order must match the list in Axis(), since the index returned here is passed back there
    // and also picks the slot in exits_.
    const std::array<Vec3, 4> axes{Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, 0, -1)};
    for (int i = 0; i < 4; ++i) {
        // 0.82 is the cosine of about 35 degrees, so a road may lean that far and still count. One
        // at 45 degrees gives 0.71 on its two nearest axes and ends up as -1.
        if (glm::dot(d, axes[i]) > 0.82f) {
            return i;
        }
    }
    return -1;
}

// The mask wraps the index, so 4 means 0 and -1 means 3, and a caller can step a quarter turn
// either way without a range check.
Vec3 CountyLayout::Axis(int i) {
    const std::array<Vec3, 4> axes{Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, 0, -1)};
    return axes[i & 3];
}

// Height is dropped before normalizing, so a slope does not shorten the direction. The two nodes
// must differ in x or z, or the length divided by is zero.
Vec3 CountyLayout::Dir(int from, int to) const {
    return glm::normalize(Flat(node(to).position - node(from).position));
}

void CountyLayout::ReadExits() {
    exits_.assign(graph_.nodes().size(), {Exit::None, Exit::None, Exit::None, Exit::None});
    townNode_.assign(graph_.nodes().size(), false);
    // Town nodes are marked in a pass of their own, because the second pass needs the full set: an
    // edge of another kind may come before the town road that shares its node.
    for (size_t e = 0; e < graph_.edges().size(); ++e) {
        const auto& edge = graph_.edges()[e];
        if (edge.kind == "town") {
            townNode_[edge.a] = townNode_[edge.b] = true;
            const Vec3 step = node(edge.b).position - node(edge.a).position;
            if (std::abs(step.x) > 0.01f && std::abs(step.z) > 0.01f) {
                Fail("town road " + node(edge.a).name + "-" + node(edge.b).name +
                     " is not along an axis");
            }
        }
    }
    for (size_t e = 0; e < graph_.edges().size(); ++e) {
        const auto& edge = graph_.edges()[e];
        // Each edge is looked at from both ends, and an end that is not a town node gets no exits.
        // A road that fits no axis is left out, and if two edges share an axis the later one
        // decides.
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

int CountyLayout::RoadDegree(int n) const {
    int count = 0;
    for (int e : graph_.EdgesAt(n)) {
        // The comparison adds 1 for a road and 0 for a driveway, so three roads and a driveway
        // count as 3.
        count += graph_.edges()[e].kind != "drive";
    }
    return count;
}

// Works on its own copy of the piece. A surface missing from the textures table leaves it in its
// plain colour, and a "wrap" other than "side" is read as top.
Piece CountyLayout::Skin(Piece p, const std::string& surface) const {
    if (!d_.contains("textures") || !d_.at("textures").contains(surface)) {
        return p;
    }
    const json& look = d_.at("textures").at(surface);
    p.texture = look.at("texture").get<std::string>();
    p.tile = ReadVec2(look.at("tile"));
    p.wrap = look.value("wrap", "top") == "side" ? Piece::Wrap::Side : Piece::Wrap::Top;
    return p;
}

std::string CountyLayout::PlateauColor() const {
    const json& plateaus = d_.value("plateaus", json::array());
    return plateaus.empty() ? "#6f7d4e" : plateaus[0].value("color", "#6f7d4e");
}

// Clearance is measured from a road's centre line, not its edge, so it has to include half the
// width: 7 m beside a 10 m road leaves 2 m free. Driveways are edges too and are kept clear in the
// same way. Taken ground gets a fixed margin of 2 m, whatever the clearance.
bool CountyLayout::Free(const Vec2& p, float clearance) const {
    for (const Rect& r : taken_) {
        if (r.Contains(p, 2.0f)) {
            return false;
        }
    }
    for (const auto& e : graph_.edges()) {
        const Vec3 a = node(e.a).position, b = node(e.b).position;
        if (DistanceToSegment(p, {a.x, a.z}, {b.x, b.z}) < clearance) {
            return false;
        }
    }
    return true;
}

}  // namespace lockhaul::county
