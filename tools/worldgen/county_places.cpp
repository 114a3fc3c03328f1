/*
 * Turns each place of the layout into a compound of template objects, and separately into the
 * table of gates, bays, barriers and routes. Building works in the place's own frame, metres right
 * of and ahead of its gate, and gathers one group per place before handing it to the layout's
 * shared groups. The ground it covers is marked as taken there too, so building has to come before
 * anything that asks the layout for free ground. The table reads just the layout, the road graph
 * and the description, so it doesn't depend on the building having run.
 */
#include "worldgen/county_places.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "worldgen/sign_lettering.hpp"
#include "worldgen/template_json.hpp"

namespace lockhaul::county {
namespace {

using json = nlohmann::json;
using template_json::R2;
using template_json::V;

// A point of the place's ground, `lx` metres to its right and `lz` ahead of its gate.
Vec3 Local(const Place& p, float lx, float lz) {
    return p.gatePos + p.right * lx + p.forward * lz;
}

}  // namespace

// `lx` and `lz` give the middle of the box's footprint, and `size` is across, up and ahead in the
// place's frame, since the piece is yawed by the heading. The default arguments make a solid,
// untextured box.
void CountyPlaces::PlaceBox(std::vector<json>& group, const Place& p, const std::string& name,
                            float lx, float lz, const Vec3& size, float bottom,
                            const std::string& color, bool collider, const std::string& primitive,
                            const std::string& surface) {
    Piece piece;
    piece.name = name;
    piece.primitive = primitive;
    piece.position = Local(p, lx, lz) + Vec3(0, bottom + size.y * 0.5f, 0);
    piece.yaw = p.heading;
    piece.size = size;
    piece.color = color;
    piece.collider = collider;
    // The name itself picks this path: a piece called "Building" goes to AddBuilding, which adds
    // the second facade box and the roof. Renaming buildings in Build would quietly drop both.
    if (name == "Building") {
        props_.AddBuilding(group, piece, surface, p.def.value("roof", ""));
    } else {
        Add(group, surface.empty() ? piece : layout_.Skin(piece, surface));
    }
}

// Finishes one place at a time and publishes its group at the end of the pass, so a bad entry that
// throws leaves the earlier places already in the layout's groups. The keys read with `at` are
// required and throw when absent; "buildings", "facade" and "roof" may be left out.
void CountyPlaces::Build() {
    const Vec2 baySize = ReadVec2(d_.at("baySize"));
    // Local counts from the gate, so the gate's distance is taken off the bay's: a bay at 40 with
    // a gate at 15 lies 25 metres inside. Bay size and distance are shared by all places.
    const float bayAt = d_.at("bayDistance").get<float>() - d_.at("gateDistance").get<float>();
    for (const Place& p : layout_.places()) {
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
        // Half the gateway's width, measured from the centre line, so the gap is 13 metres across.
        // The front walls, gate posts and roadside sign are all set out from it.
        const float opening = 6.5f;
        const std::string wallSurface = fence ? "fence" : "wall";

        // Floor, so the compound reads as a place of its own.
        const std::map<std::string, std::string> floors{
            {"yard", "#7d7b76"},  {"walled", "#9c9a94"}, {"loading", "#b8b2a4"},
            {"docks", "#85837e"}, {"fenced", "#8b8a70"}, {"fort", "#8f8370"},
            {"prison", "#a3a39e"}};
        const auto floor = floors.find(kind);
        // The floor table doubles as the list of valid kinds, so a new kind needs a colour here
        // before the shape rules below can apply to it.
        if (floor == floors.end()) {
            CountyLayout::Fail("places." + p.name + ": unknown kind \"" + kind + "\"");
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
        // A loading place keeps just its two side walls, leaving front and back open, with no gate
        // posts.
        if (kind == "loading") {
            for (float s : {-1.0f, 1.0f}) {
                PlaceBox(group, p, "Wall", s * w * 0.5f, dd * 0.5f, {thick, wall, dd}, base,
                         wallColor, true, "box", wallSurface);
            }
        } else {
            // What is left of the front on each side of the gateway. With w = 60 it is 23.5,
            // centred 18.25 out, so the wall runs from 6.5 to 30 and meets the side wall. The
            // width must be more than 13 for this to stay positive.
            const float sideLength = (w * 0.5f - opening);
            for (float s : {-1.0f, 1.0f}) {
                PlaceBox(group, p, "Wall", s * (opening + sideLength * 0.5f), 0,
                         {sideLength, wall, thick}, base, wallColor, true, "box", wallSurface);
                PlaceBox(group, p, "Wall", s * w * 0.5f, dd * 0.5f, {thick, wall, dd}, base,
                         wallColor, true, "box", wallSurface);
                PlaceBox(group, p, "GatePost", s * (opening + 0.6f), 0, {1.2f, wall + 1.0f, 1.2f},
                         base, "#6e6a62");
            }
            PlaceBox(group, p, "Wall", 0, dd, {w, wall, thick}, base, wallColor, true, "box",
                     wallSurface);
        }
        if (fence) {
            // Posts make a chain-link fence read as one from a distance.
            for (float s : {-1.0f, 1.0f}) {
                // The extra centimetre lets rounding not lose the post at the far end: a depth of
                // 40 gives posts at 0, 10, 20, 30 and 40. A depth of 45 has its last post at 40.
                for (float z = 0; z <= dd + 0.01f; z += 10.0f) {
                    PlaceBox(group, p, "FencePost", s * w * 0.5f, z, {0.3f, wall + 0.4f, 0.3f},
                             base, "#5f6368", false);
                }
            }
        }
        // Visits the four corners, the two on the gate's side included. Yards, docks and loading
        // places match no case and get no towers.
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
                    // The three parts stack, so their heights depend on each other: legs of 7, a
                    // cabin from 7 to 9.6, then the roof on top. Changing one means moving those
                    // above it.
                    PlaceBox(group, p, "TowerLeg", lx, lz, {1.2f, 7, 1.2f}, base, "#5a5f45");
                    PlaceBox(group, p, "TowerCabin", lx, lz, {3.6f, 2.6f, 3.6f}, base + 7,
                             "#6b7350");
                    PlaceBox(group, p, "TowerRoof", lx, lz, {4.4f, 0.3f, 4.4f}, base + 9.6f,
                             "#3f4432", false);
                }
            }
        }
        // Each building is an array of x, z, width, depth, height and colour, in that order, with
        // x and z the middle of its footprint measured from the gate.
        for (const json& b : def.value("buildings", json::array())) {
            const float bw = b.at(2).get<float>(), bd = b.at(3).get<float>(),
                        bh = b.at(4).get<float>();
            PlaceBox(group, p, "Building", b.at(0).get<float>(), b.at(1).get<float>(), {bw, bh, bd},
                     base, b.at(5).get<std::string>(), true, "box", def.value("facade", ""));
            if (kind == "loading") {
                // The courthouse's columns face the square.
                for (float z = b.at(1).get<float>() - bd * 0.5f + 4;
                     z < b.at(1).get<float>() + bd * 0.5f - 2; z += 6.0f) {
                    // The row stands 2 metres off the building's left side, as seen coming in
                    // through the gate. It starts 4 metres from the near end and stops short of 2
                    // metres from the far one: a depth of 30 gives four columns, 6 metres apart.
                    PlaceBox(group, p, "Column", b.at(0).get<float>() - bw * 0.5f - 2, z,
                             {1.0f, bh - 2, 1.0f}, base, "#f0ebe0", true, "cylinder");
                }
            }
        }
        // The marked parking bay.
        const float hx = baySize.x * 0.5f, hz = baySize.y * 0.5f;
        // Each pass draws one long side and one end, so two passes close the rectangle. The end
        // line is a copy of the side, keeping its name, yaw, colour and lack of shadow.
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
            // The letter is scaled by whichever limit is tighter, half the bay's width or 0.3 of
            // its length, so its strokes keep their proportions. In a bay 12 long its middle is
            // 2.7 past the centre and it is at most 3.6 high, which keeps it between 0.9 and 4.5,
            // inside the far half.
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
        // Stands 4 metres outside the gate and 3 metres beyond the edge of the gateway. The board
        // shares the place's heading, and so is read by a driver approaching from outside.
        post.position = Local(p, opening + 3, -4) + Vec3(0, base + 2.2f, 0);
        post.size = {0.2f, 4.4f, 0.2f};
        post.color = "#d0d0d0";
        Add(group, post);
        props_.AddSignBoard(group, "SignBoard", Local(p, opening + 3, -4) + Vec3(0, base + 4.6f, 0),
                            p.heading, {4.5f, 1.4f}, def.at("signColor").get<std::string>(),
                            def.at("label").get<std::string>(), false);

        // The parent object carries no position of its own, so the children's positions stand as
        // written.
        json obj = {{"name", p.name}, {"children", group}};
        layout_.groups().places.push_back(obj);
        // Two opposite corners describe the whole compound when its heading runs along a world
        // axis. They need sorting because the heading decides which of them has the smaller x or
        // z.
        const Vec3 c0 = Local(p, -w * 0.5f, 0), c1 = Local(p, w * 0.5f, dd);
        layout_.Take(Rect{{std::min(c0.x, c1.x), std::min(c0.z, c1.z)},
                          {std::max(c0.x, c1.x), std::max(c0.z, c1.z)}});
    }
}

// Start points share the bay's position but are turned half round, to face back out of the gate: a
// heading of 270 gives a start yaw of 90.
nlohmann::json CountyPlaces::Table() const {
    json places = json::array();
    for (const Place& p : layout_.places()) {
        const Vec3 bay = layout_.node(p.bay).position;
        places.push_back(
            {{"name", p.name},
             {"label", p.def.at("label")},
             {"access", V(layout_.node(p.access).position)},
             {"gate", {{"position", V(p.gatePos)}, {"yaw", R2(p.heading)}}},
             {"bay", {{"position", V(bay)}, {"yaw", R2(p.heading)}, {"size", d_.at("baySize")}}},
             {"start",
              {{"position", V(bay)}, {"yaw", R2(std::fmod(p.heading + 180.0f, 360.0f))}}}});
    }
    json barriers = json::array();
    for (int n : layout_.barriers()) {
        // The barrier's yaw follows the first edge at its node, so the node must have at least one
        // edge.
        const int e = layout_.graph().EdgesAt(n).front();
        barriers.push_back({{"name", layout_.node(n).name},
                            {"position", V(layout_.node(n).position)},
                            {"yaw", R2(Yaw(layout_.Dir(n, layout_.graph().Other(e, n))))}});
    }
    json routes = json::array();
    for (const json& pair : d_.value("routes", json::array())) {
        const std::string from = pair.at(0).get<std::string>();
        const std::string to = pair.at(1).get<std::string>();
        // Routes name places, and the bay node is found by adding "Bay" to that name. Gates are
        // matched below in the same way with "Gate", so the graph's node names must keep both
        // endings.
        const int a = layout_.NodeIndex(from + "Bay", "routes");
        const int b = layout_.NodeIndex(to + "Bay", "routes");
        const std::vector<int> path = layout_.graph().ShortestPath(a, b);
        if (path.size() < 2) {
            CountyLayout::Fail("routes: no road from " + from + " to " + to);
        }
        json checkpoints = json::array();
        json gates = json::array();
        float length = 0;
        for (size_t i = 1; i < path.size(); ++i) {
            // Length and gates are recorded before the skip below, so the nodes left out of the
            // checkpoints still count towards both.
            length += layout_.graph().Length(layout_.graph().EdgeBetween(path[i - 1], path[i]));
            const int n = path[i];
            const Vec3 inDir = layout_.Dir(path[i - 1], n);
            const bool last = i + 1 == path.size();
            const bool isGate = std::find(layout_.barriers().begin(), layout_.barriers().end(),
                                          n) != layout_.barriers().end() ||
                                layout_.node(n).name == to + "Gate" ||
                                layout_.node(n).name == from + "Gate";
            if (isGate) {
                // This yaw is the direction of travel on arrival, so the same barrier can have a
                // different yaw here than in the barriers table.
                gates.push_back({{"name", layout_.node(n).name},
                                 {"position", V(layout_.node(n).position)},
                                 {"yaw", R2(Yaw(inDir))}});
            }
            if (i == 1 || layout_.node(n).name == from + "Gate") {
                continue;  // still leaving the start's own yard
            }
            // Checkpoints go where a driver could go wrong: junctions of three or more roads, the
            // destination's gate and bay, and clear bends.
            bool mark = last || layout_.RoadDegree(n) >= 3 || layout_.node(n).name == to + "Gate";
            if (!last) {
                const Vec3 outDir = layout_.Dir(n, path[i + 1]);
                // 0.966 is about the cosine of 15 degrees. A right-angle turn gives 0 and is
                // marked, while a 10 degree bend gives 0.985 and is not.
                mark = mark || glm::dot(inDir, outDir) < 0.966f;
            }
            // The node bearing the starting place's bare name is never a checkpoint, even if it is
            // a junction or a sharp turn.
            if (mark && layout_.node(n).name != from) {
                checkpoints.push_back(V(layout_.node(n).position));
            }
        }
        routes.push_back({{"from", from},
                          {"to", to},
                          {"length", R2(length)},
                          {"checkpoints", checkpoints},
                          {"gates", gates}});
    }
    return {{"places", places}, {"barriers", barriers}, {"routes", routes}};
}

}  // namespace lockhaul::county
