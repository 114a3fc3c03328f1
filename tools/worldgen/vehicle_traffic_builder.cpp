/*
 * Turns the traffic section of a vehicle description into models: each car in turn, then one
 * walker. A model is a JSON template plus the OBJ text of its meshes. Every part is built as a
 * mesh, moved into place and merged into the group of its colour, so a model ends up with one
 * mesh, one material and one child object per colour used. The groups are shared state, emptied at
 * the start of each model and read once its parts and wheels are in. Bad input is thrown as a
 * runtime_error, and each level it passes puts its own place in front.
 */
#include "worldgen/vehicle_traffic_builder.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#include "platform/engine/mesh.hpp"
#include "worldgen/template_json.hpp"
#include "worldgen/vehicle_shape.hpp"

namespace lockhaul {
namespace {

using json = nlohmann::json;
using template_json::Material;
using template_json::ReadVec3;

// A hub a little wider than its tyre so it shows on the outside.
constexpr float kHubShare = 0.55f;
// Added to the whole width in metres, so the hub stands 0.01 proud of each sidewall.
constexpr float kHubExtraWidth = 0.02f;

// Returns the error for the caller to throw. Nested calls build up a path, as in "traffic walker:
// parts[2] (head): sizes must be positive".
std::runtime_error Bad(const std::string& where, const std::string& what) {
    return std::runtime_error(where + ": " + what);
}

// Tests plain ASCII ranges, so the locale has no say. Slashes, dots, spaces and capitals are
// refused because the accepted names become part of mesh names.
bool PlainName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Changes a first letter from a to z and nothing else: "dark_red" becomes "Dark_red", and a key
// starting with a digit stays as it is.
std::string Capitalised(std::string key) {
    if (!key.empty() && key[0] >= 'a' && key[0] <= 'z') {
        key[0] = static_cast<char>(key[0] - 'a' + 'A');
    }
    return key;
}

// The test is written as a negation so that NaN fails it as well as zero and negative values. A
// missing key throws a json exception from at() instead.
float Positive(const json& j, const char* key, const std::string& where) {
    const float value = j.at(key).get<float>();
    if (!(value > 0)) {
        throw Bad(where, std::string(key) + " must be positive");
    }
    return value;
}

// Holds references into the description, which must outlive it. One instance builds the models one
// after another, reusing the same groups.
class Generator {
public:
    explicit Generator(const json& d) : d_(d), traffic_(d.at("traffic")) {}

    std::vector<VehicleTrafficBuilder::Model> Run() {
        std::vector<VehicleTrafficBuilder::Model> out;
        std::set<std::string> names, files;
        // Two handlers are needed because json::exception does not derive from std::runtime_error;
        // both come out as a runtime_error that starts with the model's place in the list.
        auto build = [&](const json& entry, bool car, const std::string& where) {
            try {
                out.push_back(BuildModel(entry, car));
            } catch (const std::runtime_error& e) {
                throw Bad(where, e.what());
            } catch (const json::exception& e) {
                throw Bad(where, e.what());
            }
            // Mesh names are made from the file name, so two models sharing one would claim the
            // same meshes.
            if (!names.insert(out.back().name).second || !files.insert(out.back().file).second) {
                throw Bad(where, "another model has the same name or file");
            }
        };
        const json& cars = traffic_.at("cars");
        if (cars.empty()) {
            throw Bad("traffic cars", "the traffic needs at least one kind of car");
        }
        for (size_t i = 0; i < cars.size(); ++i) {
            build(cars[i], true,
                  "traffic cars[" + std::to_string(i) + "] (" + NameOf(cars[i]) + ")");
        }
        // The walker is built last, so it is the final element, after the cars in their listed
        // order.
        build(traffic_.at("walker"), false, "traffic walker");
        return out;
    }

private:
    // Used for error texts, so a missing or non-string name gives "?" here and is left for
    // BuildModel to report.
    static std::string NameOf(const json& entry) {
        return entry.contains("name") && entry["name"].is_string()
                   ? entry["name"].get<std::string>()
                   : std::string("?");
    }

    VehicleTrafficBuilder::Model BuildModel(const json& entry, bool car) {
        VehicleTrafficBuilder::Model model;
        model.name = entry.at("name").get<std::string>();
        model.file = entry.at("file").get<std::string>();
        model.car = car;
        if (!PlainName(model.file)) {
            throw Bad("file", "'" + model.file + "' is not a plain lower-case name");
        }
        // Without this the previous model's meshes would be written out again under this model's
        // name.
        groups_.clear();
        const json& parts = entry.at("parts");
        if (parts.empty()) {
            throw Bad("parts", "a model needs parts");
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            const json& p = parts[i];
            const std::string where =
                "parts[" + std::to_string(i) + "] (" + p.at(0).get<std::string>() + ")";
            try {
                AddPart(p);
            } catch (const json::exception& e) {
                throw Bad(where, e.what());
            } catch (const std::runtime_error& e) {
                throw Bad(where, e.what());
            }
        }
        // Wheels come after the parts, so colours they introduce follow the body's. A wheel colour
        // that a part already used joins that part's mesh.
        if (car) {
            AddWheels(entry.at("axles"));
        }
        // Glass, lamps and hubs lie on the body or inside the tyres: their shadows would fall
        // within the others', so the shadow pass skips them.
        const json& noShadows = traffic_.at("noShadows");
        json children = json::array();
        // For file "van" and colour "glass" this gives the mesh "vehicle_van_glass" and the child
        // "Glass". Children follow the order in which colours were first used, which keeps the
        // output the same for the same input.
        for (const auto& [key, mesh] : groups_) {
            const std::string meshName = "vehicle_" + model.file + "_" + key;
            model.meshes[meshName] = VehicleShape::ObjText(mesh);
            model.triangles += mesh.triangleCount();
            json renderer = {{"type", "MeshRenderer"},
                             {"mesh", meshName},
                             {"material", Material(Color(key), true)}};
            if (std::find(noShadows.begin(), noShadows.end(), key) != noShadows.end()) {
                renderer["castShadows"] = false;
            }
            children.push_back({{"name", Capitalised(key)}, {"components", {renderer}}});
        }
        // A one-element brace list such as {root} becomes a JSON array, so "objects" and
        // "components" are lists even with a single entry.
        json root = {{"name", model.name}, {"position", {0, 0, 0}}, {"children", children}};
        model.prefab = {{"objects", {root}}};
        return model;
    }

    // The model's own colours first, then the shared palette.
    std::string Color(const std::string& key) const {
        const json& own = traffic_.at("colors");
        if (own.contains(key)) {
            return own.at(key).get<std::string>();
        }
        const json& palette = d_.at("palette");
        if (palette.contains(key)) {
            return palette.at(key).get<std::string>();
        }
        throw std::runtime_error("no colour named '" + key + "'");
    }

    // The pieces of one colour; the colour's name names its mesh file, so it must be plain.
    Mesh& Group(const std::string& key) {
        Color(key);  // an unknown colour is refused before anything is drawn in it
        if (!PlainName(key)) {
            throw std::runtime_error("'" + key + "' is not a plain lower-case colour name");
        }
        // A linear search over a vector, since a sorted map would lose the order of first use.
        for (auto& [name, mesh] : groups_) {
            if (name == key) {
                return mesh;
            }
        }
        // Adding a group may move the others in memory, so a returned reference holds only until
        // the next new colour. Callers pass it straight to Append and do not keep it.
        groups_.emplace_back(key, Mesh());
        return groups_.back().second;
    }

    // [name, shape, position, size, colour, options?]; options may turn the part ("rotation",
    // Euler degrees), give a bevel of its own ("bevel", metres), a taper's top ("top": [width,
    // length, shift]) and the colour of a taper's windows ("windows").
    void AddPart(const json& p) {
        const std::string shape = p.at(1).get<std::string>();
        const Vec3 position = ReadVec3(p.at(2));
        const Vec3 size = ReadVec3(p.at(3));
        if (!(size.x > 0 && size.y > 0 && size.z > 0)) {
            throw std::runtime_error("sizes must be positive");
        }
        const std::string color = p.at(4).get<std::string>();
        const json options = p.size() > 5 ? p.at(5) : json::object();
        const Vec3 rotation =
            options.contains("rotation") ? ReadVec3(options.at("rotation")) : Vec3(0);
        const json& shapes = d_.at("shapes");
        Mesh mesh;
        if (shape == "box" || shape == "bevel" || shape == "round") {
            // A part's own bevel wins, even on a "box"; otherwise "bevel" and "round" take their
            // depth from the shared shapes table. BevelBox limits it to 40 % of the smallest side:
            // 0.06 on a side of 0.1 becomes 0.04.
            const float bevel = options.contains("bevel") ? options.at("bevel").get<float>()
                                : shape == "box"          ? 0.0f
                                                          : shapes.at(shape).get<float>();
            mesh = VehicleShape::BevelBox(size, bevel);
        } else if (shape == "taper") {
            // The top is required, so a taper without options is refused here by at().
            const json& top = options.at("top");
            const VehicleShape::Taper taper{size, top.at(0).get<float>(), top.at(1).get<float>(),
                                            top.at(2).get<float>()};
            if (!(taper.topWidth > 0 && taper.topLength > 0)) {
                throw std::runtime_error("a taper's top must be positive");
            }
            mesh = VehicleShape::Tapered(taper);
            // The windows go into their own colour's group with the same position and rotation as
            // the body, so they stay on its faces. They are added before the body, so a new window
            // colour comes first among the children.
            if (options.contains("windows")) {
                const float frame = traffic_.at("windowFrame");
                VehicleShape::Append(Group(options.at("windows").get<std::string>()),
                                     VehicleShape::Windows(taper, frame), position, rotation);
            }
        } else if (shape == "pane") {
            // Across its thinnest side, facing out of the model on the side it stands.
            int axis = 0;
            // Size (1.4, 0.5, 0.02) moves the axis from 0 to 1 to 2, giving a pane across Z that
            // is 1.4 wide and 0.5 high. On a tie the earlier axis stays.
            for (int a = 1; a < 3; ++a) {
                axis = size[a] < size[axis] ? a : axis;
            }
            // These must match the axes Pane itself picks for width and height, or the two would
            // be swapped. The facing comes from the position before any rotation, and a pane at 0
            // faces the positive way.
            const int w = axis == 0 ? 2 : 0, h = axis == 1 ? 2 : 1;
            mesh = VehicleShape::Pane(size[w], size[h], axis, position[axis] < 0 ? -1 : 1);
        } else {
            throw std::runtime_error("unknown shape '" + shape + "'");
        }
        // Append turns the part about its own centre before moving it, so the position is where
        // that centre ends up.
        VehicleShape::Append(Group(color), mesh, position, rotation);
    }

    // A tyre, a hub and an arch on each end of every axle (z, metres).
    void AddWheels(const json& axles) {
        const json& wheel = traffic_.at("wheel");
        const std::string where = "wheel";
        const float radius = Positive(wheel, "radius", where);
        const float width = Positive(wheel, "width", where);
        const float track = Positive(wheel, "track", where);
        const int segments = wheel.at("segments");
        // The three wheel meshes are built once about the axle's centre and copied to each wheel.
        const Mesh tyre = VehicleShape::Tyre(radius, width, segments);
        // The tyre's sidewalls stop at half the radius, so the hub's share must stay above 0.5 to
        // close the hole: at radius 0.4 the hole is 0.2 and the hub 0.22.
        const Mesh hub = VehicleShape::Tube(radius * kHubShare, width + kHubExtraWidth,
                                            wheel.at("hubSegments").get<int>());
        // The clearance is the gap between tread and arch: radius 0.35 with clearance 0.05 puts
        // the underside at 0.4.
        const Mesh arch = VehicleShape::Arch(radius + wheel.at("archClearance").get<float>(),
                                             Positive(wheel, "archThickness", where),
                                             width + wheel.at("archExtraWidth").get<float>(),
                                             wheel.at("archSegments").get<int>());
        const std::string tyreColor = wheel.at("tyre"), hubColor = wheel.at("hub");
        const std::string archColor = wheel.at("arch");
        if (axles.empty()) {
            throw Bad("axles", "a car needs wheels");
        }
        for (const json& axle : axles) {
            const float z = axle.get<float>();
            for (const float side : {-1.0f, 1.0f}) {
                // The track is measured from the car's middle to one wheel, so 0.8 sets the wheels
                // 1.6 apart. Raising the axle by the radius rests the tyre on y = 0.
                const Vec3 at(side * track, radius, z);
                VehicleShape::Append(Group(tyreColor), tyre, at);
                // The hub is an upright tube laid along the axle.
                VehicleShape::Append(Group(hubColor), hub, at, Vec3(0, 0, 90));
                VehicleShape::Append(Group(archColor), arch, at);
            }
        }
    }

    const json& d_;
    const json& traffic_;
    // Colour name and merged mesh, in order of first use, with no name twice.
    std::vector<std::pair<std::string, Mesh>> groups_;
};

}  // namespace

// The list is emptied first and assigned once Run has returned, so an error part way leaves no
// half-built set in it.
bool VehicleTrafficBuilder::Build(const nlohmann::json& description, std::vector<Model>& out,
                                  std::string& error) {
    out.clear();
    return template_json::Guarded("vehicle list", error,
                                  [&] { out = Generator(description).Run(); });
}

// Build runs only after a successful read; when the read fails, the caller's list is left
// untouched.
bool VehicleTrafficBuilder::BuildFile(const std::filesystem::path& assets, std::vector<Model>& out,
                                      std::string& error) {
    json description;
    return template_json::ReadFile(assets / "world" / "vehicles.json", description, error) &&
           Build(description, out, error);
}

}  // namespace lockhaul
