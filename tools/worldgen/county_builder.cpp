/*
 * Turns a county description into a prefab, a places table and a road graph, and turns the first
 * two into text. Build makes one CountyLayout, which fills the graph, and then runs the feature
 * builders on it one after another. They pass their results on through the layout's shared groups,
 * which Assemble gathers into the object tree at the end. PrefabText walks that tree with the
 * recursive WriteObject, while PlacesText leaves the format to the JSON library.
 */
#include "worldgen/county_builder.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include "worldgen/county_blocks.hpp"
#include "worldgen/county_layout.hpp"
#include "worldgen/county_piece.hpp"
#include "worldgen/county_places.hpp"
#include "worldgen/county_props.hpp"
#include "worldgen/county_roads.hpp"
#include "worldgen/county_roadside.hpp"
#include "worldgen/county_terrain.hpp"
#include "worldgen/county_traffic_loops.hpp"
#include "worldgen/template_json.hpp"

namespace lockhaul {
namespace {

using json = nlohmann::json;
using template_json::V;

// Dresses a throwaway Piece through the layout's Skin and keeps nothing but its material, so the
// ground follows the same textures table as other skinned pieces. Without a "grass" entry there,
// Skin hands the piece back as it was and the plain ground colour stays.
json GroundMaterial(const county::CountyLayout& layout, float size) {
    county::Piece ground;
    ground.primitive = "plane";
    ground.size = {size, 1, size};
    ground.color = layout.description().at("ground").at("color").get<std::string>();
    return layout.Skin(ground, "grass").MaterialJson();
}

// The template: the ground, the groups in the order they are drawn and listed, and the spawner
// that puts the traffic on the routes.
json Assemble(county::CountyLayout& layout) {
    const json& d = layout.description();
    const json& g = d.at("ground");
    const float size = g.at("size").get<float>();
    // The collider is a slab 1 m thick centred half a metre down, which puts its top at height 0,
    // level with the ground object's origin.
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
                                                {"material", GroundMaterial(layout, size)}}})}};
    // The seed has the same key and the same default of 9 as the dice in CountyLayout, so one
    // entry in the description governs both.
    json spawner = {{"name", "Traffic"},
                    {"components", json::array({{{"type", "TrafficSpawner"},
                                                 {"cars", d.value("cars", 12)},
                                                 {"pedestrians", d.value("pedestrians", 16)},
                                                 {"seed", d.value("seed", 9)}}})}};
    auto group = [](const std::string& name, std::vector<json>& children) {
        return json{{"name", name}, {"children", children}};
    };
    county::CountyGroups& groups = layout.groups();
    json children =
        json::array({ground, group("Terrain", groups.terrain), group("Roads", groups.roads),
                     group("Markings", groups.markings), group("Pavements", groups.pavements),
                     group("Blocks", groups.blocks), group("Places", groups.places),
                     group("Docks", groups.docks), group("Furniture", groups.furniture),
                     group("Routes", groups.routes), spawner});
    return {{"objects", json::array({{{"name", "County"}, {"children", children}}})}};
}

// Writes an object without children on one line. For one with children it dumps the other keys,
// drops the closing brace and adds the list by hand, calling itself for each child.
// {"name":"Roads"} is cut to {"name":"Roads" and then goes on with the children.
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
    // An object with no key but "children" has been cut down to a lone brace, and a comma after
    // that would be invalid JSON.
    out += text.size() > 1 ? ", \"children\": [\n" : "\"children\": [\n";
    const json& children = object.at("children");
    for (size_t i = 0; i < children.size(); ++i) {
        WriteObject(children[i], out);
        out += i + 1 < children.size() ? ",\n" : "\n";
    }
    out += "]}";
}

}  // namespace

// The work runs inside Guarded because CountyLayout reports a bad description by throwing, while
// callers of this method expect false and a text. The result is cleared first: the layout adds its
// nodes straight to out.graph, where names left from an earlier run would clash.
bool CountyBuilder::Build(const nlohmann::json& description, Result& out, std::string& error) {
    out = Result{};
    return template_json::Guarded("county description", error, [&] {
        county::CountyLayout layout(description, out.graph);
        county::CountyProps props(layout);
        // The features share one dice, so they run in this order, always.
        county::CountyRoads(layout, props).Build();
        county::CountyTerrain(layout).Build();
        // Unlike the other features this one is kept in a variable, since its table is read after
        // the later steps have run.
        county::CountyPlaces places(layout, props);
        places.Build();
        county::CountyBlocks(layout, props).Build();
        county::CountyTrafficLoops(layout).Build();
        county::CountyRoadside(layout, props).Build();
        out.places = places.Table();
        // Assemble copies the groups into the prefab, so it has to come after every feature that
        // adds to them.
        out.prefab = Assemble(layout);
    });
}

// When the file cannot be read, Build is not reached and `out` keeps what it held before.
bool CountyBuilder::BuildFile(const std::filesystem::path& path, Result& out, std::string& error) {
    json description;
    return template_json::ReadFile(path, description, error) && Build(description, out, error);
}

// The outer wrapper is written by hand, so top-level keys other than "objects" do not reach the
// text.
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
