/*
 * Turns the description's walkway and car-loop entries into looping TrafficRoute objects, with
 * zebra stripes for the walkways. Build runs the two passes in turn; both look up junctions by
 * name through the layout and its road graph, then append to the layout's shared groups. Neither
 * pass reads the other's output, but both need the layout's nodes and edges to be in place
 * already. Error texts count entries from zero, while route names count from one.
 */
#include "worldgen/county_traffic_loops.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "worldgen/template_json.hpp"

namespace lockhaul::county {
namespace {

using json = nlohmann::json;
using template_json::V;

// A car loop rounds each corner from this far before it to this far after it, metres.
constexpr float kCornerCut = 4.0f;

// A looping TrafficRoute object.
json Route(const std::string& name, const std::vector<Vec3>& points, bool pedestrian,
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

}  // namespace

void CountyTrafficLoops::Build() {
    BuildWalkways();
    BuildCarLoops();
}

void CountyTrafficLoops::BuildWalkways() {
    const float cd = d_.at("crossingDistance").get<float>();
    const RoadKind& town = layout_.Kind("town");
    const float half = town.width * 0.5f;
    // Distance from the middle of the road to the middle of a pavement: a 6 m road with 2 m
    // pavements gives 3 + 1 = 4.
    const float walk = half + town.pavement * 0.5f;
    int index = 0;
    for (const json& w : d_.value("walkways", json::array())) {
        const std::string where = "walkways[" + std::to_string(index) + "]";
        const int a = layout_.NodeIndex(w.at(0).get<std::string>(), where);
        const int b = layout_.NodeIndex(w.at(1).get<std::string>(), where);
        const int e = layout_.graph().EdgeBetween(a, b);
        // The sign test comes first because EdgeBetween gives -1 for unjoined nodes, which must
        // not index edges(). Other kinds are refused since the offsets above use the town kind's
        // measurements.
        if (e < 0 || layout_.graph().edges()[e].kind != "town") {
            CountyLayout::Fail(where + ": not a town road");
        }
        const Vec3 pa = layout_.node(a).position, pb = layout_.node(b).position;
        const Vec3 d = layout_.Dir(a, b);
        const Vec3 r = RightOf(d);
        const Vec3 ca = pa + d * cd, cb = pb - d * cd;
        for (const Vec3& c : {ca, cb}) {
            for (int k = 0; k < 7; ++k) {
                Piece stripe;
                stripe.name = "Zebra";
                // The offsets run from -3 to +3 m, centring the stripes on the road. The 0.005 is
                // half a stripe's thickness.
                stripe.position = c + r * (-3.0f + k) + Vec3(0, kMarkTop - 0.005f, 0);
                stripe.yaw = Yaw(d);
                stripe.size = {0.5f, 0.01f, 3.0f};
                stripe.color = kWhite;
                stripe.shadows = false;
                Add(layout_.groups().markings, stripe);
            }
        }
        const Vec3 up{0, kPavementTop, 0};
        // Along one pavement, over the far crossing, back along the other, over the near one.
        const std::vector<Vec3> points{ca + r * walk + up, cb + r * walk + up, cb - r * walk + up,
                                       ca - r * walk + up};
        // Crossings 1 and 3 are the legs that start at those points: points[1] to points[2], and
        // points[3] back to points[0].
        layout_.groups().routes.push_back(
            Route("Walkway" + std::to_string(++index), points, true, {1, 3}, 1.3f));
    }
}

void CountyTrafficLoops::BuildCarLoops() {
    int index = 0;
    for (const json& loop : d_.value("carLoops", json::array())) {
        const std::string where = "carLoops[" + std::to_string(index) + "]";
        std::vector<int> ring;
        for (size_t i = 0; i < loop.size(); ++i) {
            const int a = layout_.NodeIndex(loop[i].get<std::string>(), where);
            const int b = layout_.NodeIndex(loop[(i + 1) % loop.size()].get<std::string>(), where);
            const std::vector<int> path = layout_.graph().ShortestPath(a, b);
            if (path.empty()) {
                CountyLayout::Fail(where + ": no road from " + layout_.node(a).name + " to " +
                                   layout_.node(b).name);
            }
            // A leg ends on the junction where the next begins, so its last node is dropped to
            // avoid a duplicate: A-B-C and C-D-A give the ring A, B, C, D.
            ring.insert(ring.end(), path.begin(), path.end() - 1);
        }
        std::vector<Vec3> poly;
        for (int n : ring) {
            poly.push_back(layout_.node(n).position);
        }
        // Twice the signed area on the ground plane; the sign alone matters, so it isn't halved.
        // The square (0,0), (1,0), (1,1), (0,1) in x,z gives +2 and is reversed.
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
            // Meeting point of the two lane lines, each kLaneOffset to the right of its road.
            // Going straight on, n1 equals n2 and the shift is one offset; at a right angle the
            // dot is 0 and the shift is one offset along each normal.
            const Vec3 corner = at + (n1 + n2) * (kLaneOffset / (1.0f + glm::dot(n1, n2)));
            // A cosine of 0.94 is a bend of about 20 degrees. Gentler bends keep a single point.
            if (glm::dot(d1, d2) > 0.94f) {
                lane.push_back(corner);
            } else {
                lane.push_back(corner - d1 * kCornerCut);
                lane.push_back(corner + d2 * kCornerCut);
            }
        }
        layout_.groups().routes.push_back(
            Route("CarLoop" + std::to_string(++index), lane, false, {}, 10.0f));
    }
}

}  // namespace lockhaul::county
