/*
 * Turns a JSON list of vehicles into one prefab tree each: a root with the Rigidbody and Vehicle
 * components over a body, an optional cargo bed, render-only parts, wheels and a map camera. Build
 * runs a Generator, which checks values as it uses them and throws on the first bad one; Run adds
 * the vehicle's index and name to the message, and Build hands it back as an error string. The
 * chassis, palette and map camera are shared between vehicles, while each brings its own colours,
 * body and parts. BuildFile feeds Build from the assets folder, and PrefabText writes a finished
 * tree as text.
 */
#include "world/vehicle_builder.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/render/mesh_builder.hpp"
#include "world/template_json.hpp"

namespace lockhaul {
namespace {

using json = nlohmann::json;
using template_json::Material;
using template_json::R2;
using template_json::ReadVec3;
using template_json::V;

// A hub a little wider than the tyre so it shows on both sides, and a bar across it so the
// wheel's turning can be seen.
constexpr float kHubExtraWidth = 0.04f;
constexpr float kHubShare = 0.55f;
constexpr float kSpokeThickness = 0.08f;

// Returns the exception instead of throwing it, so the throw stays visible at the call. Contexts
// stack up as errors pass outwards, as in "vehicles[0] (Van): body: sizes must be positive".
std::runtime_error Bad(const std::string& where, const std::string& what) {
    return std::runtime_error(where + ": " + what);
}

Vec3 PositiveSize(const json& j, const std::string& where) {
    const Vec3 size = ReadVec3(j);
    // Negating the whole test also turns away NaN, which fails every comparison.
    if (!(size.x > 0 && size.y > 0 && size.z > 0)) {
        throw Bad(where, "sizes must be positive");
    }
    return size;
}

// The collider's surface values where its description gives a "material".
void AddMaterial(json& collider, const json& description, const std::string& where) {
    if (description.contains("material")) {
        template_json::AddColliderMaterial(collider, description.at("material"), where);
    }
}

// Describes a look without collision; whatever has to be solid lists a BoxCollider next to it.
json Renderer(const std::string& primitive, const Vec3& size, const std::string& color) {
    return {{"type", "MeshRenderer"},
            {"primitive", primitive},
            {"size", V(size)},
            {"material", Material(color, true)}};
}

// Holds the description by reference, so that must outlive the generator; Build creates and runs
// it within one expression.
class Generator {
public:
    explicit Generator(const json& d) : d_(d) {}

    std::vector<VehicleBuilder::Model> Run() {
        std::vector<VehicleBuilder::Model> out;
        std::set<std::string> names, files, items;
        const json& vehicles = d_.at("vehicles");
        for (size_t i = 0; i < vehicles.size(); ++i) {
            const json& v = vehicles[i];
            // Read leniently because it only labels errors: a vehicle without a usable name shows
            // as "?" here, and BuildVehicle then rejects it.
            const std::string name = v.contains("name") && v["name"].is_string()
                                         ? v["name"].get<std::string>()
                                         : std::string("?");
            const std::string where = "vehicles[" + std::to_string(i) + "] (" + name + ")";
            try {
                out.push_back(BuildVehicle(v));
            } catch (const std::runtime_error& e) {
                // Two handlers are needed because the JSON library's exceptions do not derive from
                // std::runtime_error. Either way the whole list is given up at the first bad
                // vehicle.
                throw Bad(where, e.what());
            } catch (const json::exception& e) {
                throw Bad(where, e.what());
            }
            const VehicleBuilder::Model& model = out.back();
            // insert reports false for a value already held. Names and files must each be unique
            // on their own.
            if (!names.insert(model.name).second || !files.insert(model.file).second) {
                throw Bad(where, "another vehicle has the same name or file");
            }
            // Family and id count together: vehicles may share a family or an id, but not both.
            if (!items.insert(model.family + std::to_string(model.id)).second) {
                throw Bad(where, "another vehicle is the same shop item");
            }
        }
        return out;
    }

private:
    VehicleBuilder::Model BuildVehicle(const json& v) {
        VehicleBuilder::Model model;
        model.name = v.at("name").get<std::string>();
        model.file = v.at("file").get<std::string>();
        // The file names a template next to the others: a plain name, never a path.
        const bool plain =
            !model.file.empty() && std::all_of(model.file.begin(), model.file.end(), [](char c) {
                // Explicit ranges do not depend on the locale and leave out dots, slashes and
                // capitals: "van_2" passes, "../van" and "Van" do not.
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            });
        if (!plain) {
            throw Bad("file", "'" + model.file + "' is not a plain lower-case name");
        }
        model.family = v.at("family").get<std::string>();
        model.id = v.at("id").get<int>();
        model.title = v.at("title").get<std::string>();
        // Must come before the first call of Color, which looks here first. The pointer reaches
        // into the description and is replaced for each vehicle.
        colors_ = &v.at("colors");
        model.paint = Color("paint", "colors");
        const std::string chassisName = v.at("chassis").get<std::string>();
        if (!d_.at("chassis").contains(chassisName)) {
            throw Bad("chassis", "no chassis named '" + chassisName + "'");
        }
        const json& chassis = d_.at("chassis").at(chassisName);
        model.hasBed = chassis.contains("bed");

        json children = json::array({Body(v.at("body"), chassis.at("collider"), model.paint)});
        // Relies on Body listing its BoxCollider as the first component; with the renderer first,
        // the surface values would land on the wrong one.
        AddMaterial(children[0]["components"][0], chassis.at("collider"), "chassis collider");
        if (model.hasBed) {
            children.push_back(Bed(chassis.at("bed")));
        }
        children.push_back(Parts(v.at("parts")));
        json wheelEntries = json::array();
        // Wheels also fills wheelEntries, so it has to run before the list is copied into the
        // Vehicle component below.
        children.push_back(Wheels(model.name, chassis, wheelEntries));
        children.push_back(MapCamera());

        // A copy of the chassis values, as several vehicles may use one chassis. The keys set next
        // replace any of the same name in the description.
        json vehicle = chassis.at("vehicle");
        vehicle["type"] = "Vehicle";
        vehicle["wheels"] = wheelEntries;
        vehicle["playerInput"] = true;
        json rigidbody = chassis.at("rigidbody");
        rigidbody["type"] = "Rigidbody";

        json root = {{"name", model.name},
                     {"tag", "Player"},
                     {"position", {0, 0, 0}},
                     {"components", {rigidbody, vehicle}},
                     {"children", children}};
        model.prefab = {{"objects", {root}}};
        return model;
    }

    // The vehicle's own colours first, then the shared palette.
    std::string Color(const std::string& key, const std::string& where) {
        if (colors_->contains(key)) {
            return colors_->at(key).get<std::string>();
        }
        const json& palette = d_.at("palette");
        if (palette.contains(key)) {
            return palette.at(key).get<std::string>();
        }
        throw Bad(where, "no colour named '" + key + "'");
    }

    // The painted main body carries the collision box of the whole cab and body, so the
    // checkpoints see one "VehicleBody" however the model is cut into parts.
    json Body(const json& body, const json& collider, const std::string& paint) {
        const Vec3 center = ReadVec3(body.at("center"));
        const Vec3 size = PositiveSize(body.at("size"), "body");
        const Vec3 colliderSize = PositiveSize(collider.at("size"), "chassis collider");
        // The description gives both centres relative to the vehicle, but the collider sits on the
        // Body object, so its offset is taken from there: a collider at height 0.9 on a body at
        // 1.0 gets -0.1.
        const Vec3 colliderCenter = ReadVec3(collider.at("center")) - center;
        return {
            {"name", "Body"},
            {"tag", "VehicleBody"},
            {"position", V(center)},
            {"components",
             {{{"type", "BoxCollider"}, {"size", V(colliderSize)}, {"center", V(colliderCenter)}},
              Renderer("box", size, paint)}}};
    }

    // The cargo bed: a floor plate with low side boards and a tailgate standing on its edges
    // (the cab or body in front is its headboard), all part of the vehicle's collision shape so
    // that a load rides unless it is thrown over them.
    json Bed(const json& bed) {
        const Vec3 size = PositiveSize(bed.at("size"), "bed");
        const std::string color = Color("bed", "bed");
        // No centre is given since the Bed object itself stands at the floor's centre.
        json floor = {{"type", "BoxCollider"}, {"size", V(size)}};
        AddMaterial(floor, bed, "bed");
        json object = {{"name", "Bed"},
                       {"position", V(ReadVec3(bed.at("center")))},
                       {"components", {floor, Renderer("box", size, color)}}};
        // Without boards the bed is a flat, open plate.
        if (!bed.contains("boards")) {
            return object;
        }
        const json& boards = bed.at("boards");
        const float height = boards.at("height"), thickness = boards.at("thickness");
        // Two side boards share the width, so twice the thickness must be less than it, or the
        // tailgate between them would have no width left. Along the length there is just the one
        // tailgate.
        if (!(height > 0 && thickness > 0 && 2 * thickness < size.x && thickness < size.z)) {
            throw Bad("bed boards", "height and thickness must be positive and fit the bed");
        }
        // Local to the floor's centre: standing on its top, flush with its sides and back.
        const float up = (size.y + height) * 0.5f;
        // With a 1.8 m wide floor and 0.05 m boards this is 0.875, which puts a board's outer face
        // at 0.9, level with the floor's edge. In height, a 0.1 m floor and 0.4 m boards give
        // 0.25, so a board reaches from 0.05, the floor's top, to 0.45.
        const float side = (size.x - thickness) * 0.5f;
        const struct {
            const char* name;
            Vec3 position;
            Vec3 size;
        } pieces[] = {
            {"BoardL", {-side, up, 0}, {thickness, height, size.z}},
            {"BoardR", {side, up, 0}, {thickness, height, size.z}},
            {"Tailgate",
             {0, up, -(size.z - thickness) * 0.5f},
             {size.x - 2 * thickness, height, thickness}},
        };
        json children = json::array();
        // Each board collides exactly where it is drawn, and takes the same surface values as the
        // floor.
        for (const auto& piece : pieces) {
            json collider = {{"type", "BoxCollider"}, {"size", V(piece.size)}};
            AddMaterial(collider, bed, "bed");
            children.push_back({{"name", piece.name},
                                {"position", V(piece.position)},
                                {"components", {collider, Renderer("box", piece.size, color)}}});
        }
        object["children"] = children;
        return object;
    }

    // A part is an array read by position: name, primitive, centre, size, colour, then optionally
    // a rotation and a repeat made of a count and a step in x, y and z. A repeat therefore needs a
    // rotation before it, which may be all zeros.
    json Parts(const json& parts) {
        json list = json::array();
        for (size_t i = 0; i < parts.size(); ++i) {
            const json& p = parts[i];
            const std::string name = p.at(0).get<std::string>();
            const std::string where = "parts[" + std::to_string(i) + "] (" + name + ")";
            const std::string primitive = p.at(1).get<std::string>();
            const auto& known = MeshBuilder::PrimitiveNames();
            // Checked here so that a misspelt primitive is reported with its part's index and
            // name.
            if (std::find(known.begin(), known.end(), primitive) == known.end()) {
                throw Bad(where, "unknown primitive '" + primitive + "'");
            }
            const Vec3 position = ReadVec3(p.at(2));
            const Vec3 size = PositiveSize(p.at(3), where);
            const std::string color = Color(p.at(4).get<std::string>(), where);
            // A zero rotation counts as none and is left out of the prefab.
            const bool rotated = p.size() > 5 && ReadVec3(p.at(5)) != Vec3(0);
            int count = 1;
            Vec3 step(0);
            if (p.size() > 6) {
                count = p.at(6).at(0).get<int>();
                step = Vec3(p.at(6).at(1).get<float>(), p.at(6).at(2).get<float>(),
                            p.at(6).at(3).get<float>());
                if (count < 1) {
                    throw Bad(where, "a repeat needs at least one copy");
                }
            }
            // Three copies of "Slat" from x = 0 with a step of 0.5 become Slat1, Slat2 and Slat3
            // at 0, 0.5 and 1. A single part keeps its plain name.
            for (int n = 0; n < count; ++n) {
                json part = {{"name", count > 1 ? name + std::to_string(n + 1) : name},
                             {"position", V(position + step * static_cast<float>(n))},
                             {"components", {Renderer(primitive, size, color)}}};
                if (rotated) {
                    part["rotation"] = V(ReadVec3(p.at(5)));
                }
                list.push_back(part);
            }
        }
        return {{"name", "Model"}, {"children", list}};
    }

    // One model per wheel, left and right on every axle; the vehicle's wheel list points at them.
    json Wheels(const std::string& root, const json& chassis, json& entries) {
        const json& wheel = chassis.at("wheel");
        const float radius = wheel.at("radius"), width = wheel.at("width");
        const float top = wheel.at("top"), track = wheel.at("track");
        if (!(radius > 0 && width > 0 && track > 0)) {
            throw Bad("wheel", "radius, width and track must be positive");
        }
        const std::string tyre = Color("tyre", "wheel"), hub = Color("hub", "wheel");
        const std::string spoke = Color("dark", "wheel");
        json models = json::array();
        for (const json& axle : chassis.at("axles")) {
            const std::string axleName = axle.at("name").get<std::string>();
            const float z = axle.at("z");
            for (const char side : {'L', 'R'}) {
                const std::string name = "Wheel" + axleName + side;
                // Track is measured from the centre line to each wheel: 0.8 puts the pair at -0.8
                // and 0.8, 1.6 m apart.
                const float x = side == 'L' ? -track : track;
                // This path must match the names in the tree: the root's, then "Wheels", then the
                // wheel model's own. Renaming any of them means changing it here too. Flags an
                // axle leaves out count as false.
                entries.push_back({{"model", root + "/Wheels/" + name},
                                   {"position", V(Vec3(x, top, z))},
                                   {"radius", R2(radius)},
                                   {"steered", axle.value("steered", false)},
                                   {"driven", axle.value("driven", false)},
                                   {"handbrake", axle.value("handbrake", false)}});
                const float hubSize = radius * 2 * kHubShare;
                // The hub stands out 0.02 m beyond the tyre on both sides and the spoke another
                // 0.02 m beyond the hub, so neither is hidden inside the other.
                json parts = json::array(
                    {{{"name", "Hub"},
                      {"components",
                       {Renderer("wheel", Vec3(width + kHubExtraWidth, hubSize, hubSize), hub)}}},
                     {{"name", "Spoke"},
                      {"components",
                       {Renderer("box", Vec3(width + 2 * kHubExtraWidth, hubSize, kSpokeThickness),
                                 spoke)}}}});
                // The model's centre is one radius up, so the tyre's lowest point is at height 0,
                // while the entry above carries the chassis's top value instead.
                models.push_back(
                    {{"name", name},
                     {"position", V(Vec3(x, radius, z))},
                     {"components", {Renderer("wheel", Vec3(width, radius * 2, radius * 2), tyre)}},
                     {"children", parts}});
            }
        }
        if (entries.empty()) {
            throw Bad("axles", "a vehicle needs wheels");
        }
        return {{"name", "Wheels"}, {"children", models}};
    }

    // The same camera for each vehicle, its position and rotation passed on as written in the
    // description.
    json MapCamera() {
        const json& map = d_.at("mapCamera");
        json camera = map.at("camera");
        camera["type"] = "Camera";
        return {{"name", "MapCamera"},
                {"position", map.at("position")},
                {"rotation", map.at("rotation")},
                {"components", {camera}}};
    }

    const json& d_;
    const json* colors_ = nullptr;
};

}  // namespace

// The list is emptied first and assigned once all vehicles have been built, so a failure leaves it
// empty, never half filled. Catching std::exception covers both kinds of error, including those
// raised outside a vehicle, such as a missing "vehicles" key. On success the error string is not
// touched.
bool VehicleBuilder::Build(const nlohmann::json& description, std::vector<Model>& out,
                           std::string& error) {
    out.clear();
    try {
        out = Generator(description).Run();
    } catch (const std::exception& e) {
        error = std::string("vehicle list: ") + e.what();
        return false;
    }
    return true;
}

bool VehicleBuilder::BuildFile(const std::filesystem::path& assets, std::vector<Model>& out,
                               std::string& error) {
    json description;
    // When reading fails Build does not run, so the caller's list stays as it was.
    return template_json::ReadFile(assets / "world" / "vehicles.json", description, error) &&
           Build(description, out, error);
}

std::string VehicleBuilder::PrefabText(const nlohmann::json& prefab) {
    // Indented by two spaces. The library keeps object keys sorted, so equal prefabs give
    // identical text.
    return prefab.dump(2) + "\n";
}

}  // namespace lockhaul
