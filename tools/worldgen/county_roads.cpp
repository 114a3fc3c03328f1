#include "worldgen/county_roads.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace lockhaul::county {
namespace {

// Straight pieces of kerb that make up one rounded corner.
constexpr int kCornerPieces = 6;
// Level road either side of a bend of the climbing road, metres.
constexpr float kLandingLength = 10.0f;
const char* const kPavementColor = "#a9a59c";
const char* const kKerbColor = "#d6d3cc";
const char* const kYellow = "#e8c547";

}  // namespace

void CountyRoads::Build() {
    for (size_t e = 0; e < layout_.graph().edges().size(); ++e) {
        BuildEdge(static_cast<int>(e));
    }
    for (size_t n = 0; n < layout_.graph().nodes().size(); ++n) {
        BuildNode(static_cast<int>(n));
    }
}

void CountyRoads::BuildEdge(int e) {
    const auto& edge = layout_.graph().edges()[e];
    const RoadKind& k = layout_.Kind(edge.kind);
    const Vec3 a = layout_.node(edge.a).position;
    const Vec3 b = layout_.node(edge.b).position;
    const float half = k.width * 0.5f;
    const std::string id = layout_.node(edge.a).name + "-" + layout_.node(edge.b).name;
    const Vec3 d = layout_.Dir(edge.a, edge.b);
    const Vec3 r = RightOf(d);
    const float h = layout_.graph().Length(e);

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
            Piece bank = layout_.Skin(
                Piece::Along("Bank " + id, from, to, 0, k.width + 12, std::max(from.y, to.y) + 2, 0,
                             0, 0, layout_.PlateauColor()),
                "grass");
            bank.collider = true;
            bank.tag = "Ground";
            Add(layout_.groups().terrain, bank);
        });
    }
    if (edge.kind == "drive") {
        // A driveway starts at the kerb of the road it leaves and runs past the bay.
        // Where the road runs on past the access it has its own asphalt to start from.
        const bool fromAccess = layout_.RoadDegree(edge.a) > 0;
        const float trimA = layout_.RoadDegree(edge.a) >= 2 ? half : 0;
        const float trimB = fromAccess ? 0 : -8;
        Add(layout_.groups().roads,
            layout_.Skin(Piece::Along("Drive " + id, a, b, 0, k.width, 0.02f, kRoadTop + 0.002f,
                                      trimA, trimB, k.color),
                         "road"));
        return;
    }
    alongParts(0, 0, [&](const Vec3& from, const Vec3& to, float, float) {
        Piece asphalt = layout_.Skin(
            Piece::Along("Road " + id, from, to, 0, k.width, 0.02f, kRoadTop, 0, 0, k.color),
            "road");
        asphalt.shadows = false;
        Add(layout_.groups().roads, asphalt);
    });

    const float ta = JunctionTrim(edge.a);
    const float tb = JunctionTrim(edge.b);
    alongParts(ta, tb, [&](const Vec3& from, const Vec3& to, float trimFrom, float trimTo) {
        Piece centre = Piece::Along("Centre " + id, from, to, 0, 0.15f, 0.01f, kMarkTop, trimFrom,
                                    trimTo, kYellow);
        centre.shadows = false;
        Add(layout_.groups().markings, centre);
    });
    if (k.pavement <= 0) {
        for (float s : {-1.0f, 1.0f}) {
            alongParts(ta, tb, [&](const Vec3& from, const Vec3& to, float trimFrom, float trimTo) {
                Piece line = Piece::Along("Edge " + id, from, to, s * (half - 0.35f), 0.12f, 0.01f,
                                          kMarkTop, trimFrom, trimTo, kWhite);
                line.shadows = false;
                Add(layout_.groups().markings, line);
            });
        }
        return;
    }
    // Stop lines on the right-hand lane where it meets a junction, behind the crossing.
    const float stopAt = layout_.crossing() + 2.5f;
    if (tb > 0) {
        Piece stop = Piece::Along("Stop " + id, a, b, kLaneOffset, 3.6f, 0.01f, kMarkTop,
                                  h - stopAt - 0.5f, stopAt, kWhite);
        stop.shadows = false;
        Add(layout_.groups().markings, stop);
    }
    if (ta > 0) {
        Piece stop = Piece::Along("Stop " + id, b, a, kLaneOffset, 3.6f, 0.01f, kMarkTop,
                                  h - stopAt - 0.5f, stopAt, kWhite);
        stop.shadows = false;
        Add(layout_.groups().markings, stop);
    }
    for (float s : {-1.0f, 1.0f}) {
        const Vec3 perp = r * s;
        const float trimA = SideTrim(edge.a, perp);
        const float trimB = SideTrim(edge.b, perp);
        Piece walk = layout_.Skin(
            Piece::Along("Pavement " + id, a, b, s * (half + k.pavement * 0.5f), k.pavement,
                         kPavementTop, kPavementTop, trimA, trimB, kPavementColor),
            "pavement");
        walk.collider = true;
        walk.tag = "Ground";
        Add(layout_.groups().pavements, walk);
        Piece kerb = Piece::Along("Kerb " + id, a, b, s * (half + 0.15f), 0.3f, 0.17f, 0.17f, trimA,
                                  trimB, kKerbColor);
        kerb.shadows = false;
        Add(layout_.groups().pavements, kerb);
        if (k.lamps > 0) {
            // Lamps stand on the straight pavement, clear of the corners' sweep.
            const float first = std::max(trimA + 2.0f, 12.0f) + (s > 0 ? 0 : k.lamps * 0.5f);
            for (float at = first; at < h - std::max(trimB + 2.0f, 12.0f); at += k.lamps) {
                const Vec3 base = a + (b - a) * (at / h) + perp * (half + k.pavement - 0.6f);
                props_.AddLamp(base, -perp);
            }
        }
    }
}

// A bend of a climbing road: it gets a level landing, so the two ramps meeting there have
// one height and neither stands proud of the other across the lane.
bool CountyRoads::Landing(int n) {
    return layout_.node(n).position.y > 0.01f && layout_.RoadDegree(n) >= 2;
}

// The edge's surface as straight pieces: level for kLandingLength metres from an end that is
// a landing, sloped between.
std::vector<std::pair<Vec3, Vec3>> CountyRoads::Profile(int e) {
    const auto& edge = layout_.graph().edges()[e];
    const Vec3 a = layout_.node(edge.a).position, b = layout_.node(edge.b).position;
    const Vec3 d = layout_.Dir(edge.a, edge.b);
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

float CountyRoads::SideTrim(int n, const Vec3& perp) {
    if (!layout_.IsTownNode(n)) {
        return 0;
    }
    const int axis = CountyLayout::AxisOf(perp);
    if (axis < 0) {
        return 0;
    }
    // The pavement stops where the rounded corner towards that exit begins.
    switch (layout_.Exits(n)[axis]) {
        case Exit::Road:
        case Exit::Drive:
            return layout_.Kind("town").width * 0.5f + layout_.cornerRadius();
        case Exit::None:
            break;
    }
    return 0;
}

// Where a piece running along an edge stops short of a junction, metres from its centre:
// in town, where the rounded kerbs of the corners begin.
float CountyRoads::JunctionTrim(int n) {
    if (layout_.RoadDegree(n) < 3) {
        return 0;
    }
    return layout_.IsTownNode(n) ? layout_.Kind("town").width * 0.5f + layout_.cornerRadius()
                                 : 4.5f;
}

void CountyRoads::BuildNode(int n) {
    const Vec3 p = layout_.node(n).position;
    if (Landing(n)) {
        // Fills the outside of the bend between the two landings; a hair below them, so
        // their own surfaces carry the wheels and no lip stands across the lane.
        Piece pad;
        pad.name = "Pad " + layout_.node(n).name;
        pad.size = {16, p.y + 2, 16};
        pad.position = p - Vec3(0, 0.03f + pad.size.y * 0.5f, 0);
        pad.color = layout_.PlateauColor();
        pad.collider = true;
        pad.tag = "Ground";
        Add(layout_.groups().terrain, layout_.Skin(pad, "grass"));
    }
    if (layout_.RoadDegree(n) < 2 && !layout_.IsTownNode(n)) {
        return;
    }
    if (!layout_.IsTownNode(n)) {
        std::string kind;
        for (int e : layout_.graph().EdgesAt(n)) {
            if (layout_.graph().edges()[e].kind != "drive") {
                kind = layout_.graph().edges()[e].kind;
            }
        }
        const RoadKind& k = layout_.Kind(kind);
        Piece patch;
        patch.name = "Junction " + layout_.node(n).name;
        patch.primitive = "cylinder";
        patch.size = {k.width, 0.02f, k.width};
        patch.position = p + Vec3(0, kRoadTop - 0.011f, 0);
        patch.color = k.color;
        patch.shadows = false;
        Add(layout_.groups().roads, patch);
        return;
    }
    const RoadKind& k = layout_.Kind("town");
    const float half = k.width * 0.5f;
    const float outer = half + k.pavement;
    Piece patch;
    patch.name = "Junction " + layout_.node(n).name;
    patch.size = {k.width, 0.02f, k.width};
    patch.position = p + Vec3(0, kRoadTop - 0.01f, 0);
    patch.color = k.color;
    patch.shadows = false;
    Add(layout_.groups().roads, layout_.Skin(patch, "road"));
    for (int i = 0; i < 4; ++i) {
        const Vec3 u = CountyLayout::Axis(i);
        const Vec3 v = CountyLayout::Axis(i + 1);
        const Exit eu = layout_.Exits(n)[i];
        const Exit ev = layout_.Exits(n)[(i + 1) & 3];
        if (eu == Exit::Road && ev == Exit::Road) {
            AddRoundCorner(n, u, v, half, 0);
        } else if (eu == Exit::Road && ev == Exit::Drive) {
            AddRoundCorner(n, u, v, half, k.pavement);
        } else if (eu == Exit::Drive && ev == Exit::Road) {
            AddRoundCorner(n, v, u, half, k.pavement);
        }
        if (eu == Exit::None) {
            AddPavement("Pavement " + layout_.node(n).name, p + u * ((half + outer) * 0.5f), Yaw(v),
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
void CountyRoads::AddRoundCorner(int n, const Vec3& u, const Vec3& v, float half, float band) {
    const float radius = layout_.cornerRadius();
    const Vec3 centre = layout_.node(n).position + (u + v) * (half + radius);
    auto angleOf = [](int i) { return 0.5f * kPi * static_cast<float>(i) / kCornerPieces; };
    auto onArc = [&](int i) {
        return centre - u * (radius * std::sin(angleOf(i))) - v * (radius * std::cos(angleOf(i)));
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
        AddPavement("Corner " + layout_.node(n).name, mid - out * (depth * 0.5f), Yaw(out),
                    {chord + 0.05f, kPavementTop, depth});
        AddKerb(n, mid - out * 0.15f, Yaw(out), {chord + 0.05f, 0.17f, 0.3f});
    }
}

// A slab of pavement standing on the ground at `at`, solid, walked on.
void CountyRoads::AddPavement(const std::string& name, const Vec3& at, float yaw,
                              const Vec3& size) {
    Piece slab;
    slab.name = name;
    slab.position = at + Vec3(0, size.y * 0.5f, 0);
    slab.yaw = yaw;
    slab.size = size;
    slab.color = kPavementColor;
    slab.collider = true;
    slab.tag = "Ground";
    Add(layout_.groups().pavements, layout_.Skin(slab, "pavement"));
}

// The kerb stones along a junction's pavement edge: seen only, the pavement is the step.
void CountyRoads::AddKerb(int n, const Vec3& at, float yaw, const Vec3& size) {
    Piece kerb;
    kerb.name = "Kerb " + layout_.node(n).name;
    kerb.position = at + Vec3(0, size.y * 0.5f, 0);
    kerb.yaw = yaw;
    kerb.size = size;
    kerb.color = kKerbColor;
    kerb.shadows = false;
    Add(layout_.groups().pavements, kerb);
}

}  // namespace lockhaul::county
