#include "worldgen/vehicle_builder.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>

#include "platform/render/mesh_builder.hpp"
#include "worldgen/template_json.hpp"
#include "worldgen/vehicle_shape.hpp"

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

// The shapes the generator builds itself, on top of the engine's primitives.
const char* const kOwnShapes[] = {"bevel", "round", "pane", "ring", "tube"};

// The cab's inside, in metres. The dashboard's top edge is set where a line down from the eye at
// this slope meets the windscreen, so the dash fills about the lowest sixth of a 60-degree view
// and the road shows from a few metres ahead of the bumper.
constexpr float kDashSlope = 0.4f;
constexpr float kDashDepth = 0.5f;
constexpr float kDashLip = 0.04f;    // above the windscreen's lower edge, hiding the sill
constexpr float kEyeToDash = 0.55f;  // the dash's rear face ahead of the eye, at most
constexpr float kMinDashDepth = 0.18f;
constexpr float kMinEyeRoom = 0.6f;  // from the eye to the windscreen
constexpr float kWheelRadius = 0.17f;
constexpr float kWheelRim = 0.03f;
constexpr float kWheelTilt = 25.0f;       // degrees, its top leaning away from the driver
constexpr float kWheelRimDrop = 0.17f;    // the rim's top below the eye
constexpr float kWheelFullLock = 270.0f;  // degrees the steering wheel turns to full lock
constexpr float kBinnacleWidth = 0.4f;
constexpr float kBinnacleHeight = 0.12f;
constexpr float kBinnacleSlope = 0.25f;
constexpr float kMinGaugeRise = 0.04f;
constexpr float kGaugeDiameter = 0.08f;
constexpr float kHeaderDepth = 0.25f;
constexpr float kPillarDepth = 0.12f;

std::runtime_error Bad(const std::string& where, const std::string& what) {
    return std::runtime_error(where + ": " + what);
}

Vec3 PositiveSize(const json& j, const std::string& where) {
    const Vec3 size = ReadVec3(j);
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

json Renderer(const std::string& primitive, const Vec3& size, const std::string& color) {
    return {{"type", "MeshRenderer"},
            {"primitive", primitive},
            {"size", V(size)},
            {"material", Material(color, true)}};
}

json MeshRendererOf(const std::string& mesh, const std::string& color) {
    return {{"type", "MeshRenderer"}, {"mesh", mesh}, {"material", Material(color, true)}};
}

// Millimetres, for the names of generated meshes: one file per shape and size.
std::string Mm(float metres) {
    return std::to_string(std::lround(std::abs(metres) * 1000.0f));
}

std::string MmSize(const Vec3& size) {
    return Mm(size.x) + "x" + Mm(size.y) + "x" + Mm(size.z);
}

bool IsOwnShape(const std::string& name) {
    return std::find(std::begin(kOwnShapes), std::end(kOwnShapes), name) != std::end(kOwnShapes);
}

class Generator {
public:
    explicit Generator(const json& d) : d_(d) {}

    std::vector<VehicleBuilder::Model> Run() {
        std::vector<VehicleBuilder::Model> out;
        std::set<std::string> names, files, items;
        const json& vehicles = d_.at("vehicles");
        for (size_t i = 0; i < vehicles.size(); ++i) {
            const json& v = vehicles[i];
            const std::string name = v.contains("name") && v["name"].is_string()
                                         ? v["name"].get<std::string>()
                                         : std::string("?");
            const std::string where = "vehicles[" + std::to_string(i) + "] (" + name + ")";
            try {
                out.push_back(BuildVehicle(v));
            } catch (const std::runtime_error& e) {
                throw Bad(where, e.what());
            } catch (const json::exception& e) {
                throw Bad(where, e.what());
            }
            const VehicleBuilder::Model& model = out.back();
            if (!names.insert(model.name).second || !files.insert(model.file).second) {
                throw Bad(where, "another vehicle has the same name or file");
            }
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
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            });
        if (!plain) {
            throw Bad("file", "'" + model.file + "' is not a plain lower-case name");
        }
        model.family = v.at("family").get<std::string>();
        model.id = v.at("id").get<int>();
        model.title = v.at("title").get<std::string>();
        colors_ = &v.at("colors");
        model.paint = Color("paint", "colors");
        const std::string chassisName = v.at("chassis").get<std::string>();
        if (!d_.at("chassis").contains(chassisName)) {
            throw Bad("chassis", "no chassis named '" + chassisName + "'");
        }
        const json& chassis = d_.at("chassis").at(chassisName);
        model.hasBed = chassis.contains("bed");

        meshes_ = &model.meshes;
        json children = json::array({Body(v.at("body"), chassis.at("collider"), model.paint)});
        AddMaterial(children[0]["components"][0], chassis.at("collider"), "chassis collider");
        if (model.hasBed) {
            children.push_back(Bed(chassis.at("bed")));
        }
        json parts = Parts(v.at("parts"));
        for (json& arch : Arches(chassis)) {
            parts.push_back(std::move(arch));
        }
        // The driver's seat: the chassis' unless the model's cab puts it elsewhere.
        const json& cabin = v.at("cabin");
        const Vec3 eye =
            ReadVec3(cabin.contains("eye") ? cabin.at("eye") : chassis.at("vehicle").at("cabView"));
        for (json& piece : Cabin(cabin, eye)) {
            parts.push_back(std::move(piece));
        }
        children.push_back({{"name", "Model"}, {"children", parts}});
        json wheelEntries = json::array();
        children.push_back(Wheels(model.name, chassis, wheelEntries));
        children.push_back(MapCamera());

        json vehicle = chassis.at("vehicle");
        vehicle["type"] = "Vehicle";
        vehicle["cabView"] = V(eye);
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
        const Vec3 colliderCenter = ReadVec3(collider.at("center")) - center;
        return {
            {"name", "Body"},
            {"tag", "VehicleBody"},
            {"position", V(center)},
            {"components",
             {{{"type", "BoxCollider"}, {"size", V(colliderSize)}, {"center", V(colliderCenter)}},
              Shape("round", size, Vec3(0), paint)}}};
    }

    // The cargo bed: a floor plate with low side boards and a tailgate standing on its edges
    // (the cab or body in front is its headboard), all part of the vehicle's collision shape so
    // that a load rides unless it is thrown over them.
    json Bed(const json& bed) {
        const Vec3 size = PositiveSize(bed.at("size"), "bed");
        const std::string color = Color("bed", "bed");
        json floor = {{"type", "BoxCollider"}, {"size", V(size)}};
        AddMaterial(floor, bed, "bed");
        json object = {{"name", "Bed"},
                       {"position", V(ReadVec3(bed.at("center")))},
                       {"components", {floor, Renderer("box", size, color)}}};
        if (!bed.contains("boards")) {
            return object;
        }
        const json& boards = bed.at("boards");
        const float height = boards.at("height"), thickness = boards.at("thickness");
        if (!(height > 0 && thickness > 0 && 2 * thickness < size.x && thickness < size.z)) {
            throw Bad("bed boards", "height and thickness must be positive and fit the bed");
        }
        // Local to the floor's centre: standing on its top, flush with its sides and back.
        const float up = (size.y + height) * 0.5f;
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

    // A renderer of `kind` fitted to `fitted`: an engine primitive by name, or a shape built here
    // and kept in the model's meshes. A pane faces out of the vehicle across its thinnest side,
    // judged from `position`.
    json Shape(const std::string& kind, const Vec3& fitted, const Vec3& position,
               const std::string& color) {
        if (!IsOwnShape(kind)) {
            return Renderer(kind, fitted, color);
        }
        const json& shapes = d_.at("shapes");
        // Built at the millimetre its name gives, so two parts of one name share one file.
        const Vec3 size = glm::round(fitted * 1000.0f) / 1000.0f;
        std::string name;
        Mesh mesh;
        if (kind == "bevel" || kind == "round") {
            const float bevel = shapes.at(kind).get<float>();
            name = "vehicle_" + kind + "_" + MmSize(size);
            mesh = VehicleShape::BevelBox(size, bevel);
        } else if (kind == "tube") {
            // [diameter, height, -], like the engine's cylinder
            const int segments = shapes.at("tubeSegments");
            name = "vehicle_tube_" + Mm(size.x) + "x" + Mm(size.y) + "_" + std::to_string(segments);
            mesh = VehicleShape::Tube(size.x * 0.5f, size.y, segments);
        } else if (kind == "ring") {
            // [outer diameter, outer diameter, rim thickness]
            name = "vehicle_ring_" + Mm(size.x) + "_" + Mm(size.z);
            mesh = VehicleShape::Ring((size.x - size.z) * 0.5f, size.z,
                                      shapes.at("ringSegments").get<int>());
        } else {
            int axis = 0;
            for (int a = 1; a < 3; ++a) {
                axis = size[a] < size[axis] ? a : axis;
            }
            const int facing = position[axis] < 0 ? -1 : 1;
            const int w = axis == 0 ? 2 : 0, h = axis == 1 ? 2 : 1;
            name = std::string("vehicle_pane_") + "xyz"[axis] + (facing < 0 ? "n_" : "p_") +
                   Mm(size[w]) + "x" + Mm(size[h]);
            mesh = VehicleShape::Pane(size[w], size[h], axis, facing);
        }
        (*meshes_)[name] = VehicleShape::ObjText(mesh);
        return MeshRendererOf(name, color);
    }

    json Parts(const json& parts) {
        json list = json::array();
        for (size_t i = 0; i < parts.size(); ++i) {
            const json& p = parts[i];
            const std::string name = p.at(0).get<std::string>();
            const std::string where = "parts[" + std::to_string(i) + "] (" + name + ")";
            const std::string primitive = p.at(1).get<std::string>();
            const auto& known = MeshBuilder::PrimitiveNames();
            if (std::find(known.begin(), known.end(), primitive) == known.end() &&
                !IsOwnShape(primitive)) {
                throw Bad(where, "unknown primitive '" + primitive + "'");
            }
            const Vec3 position = ReadVec3(p.at(2));
            const Vec3 size = PositiveSize(p.at(3), where);
            const std::string color = Color(p.at(4).get<std::string>(), where);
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
            for (int n = 0; n < count; ++n) {
                const Vec3 at = position + step * static_cast<float>(n);
                json part = {{"name", count > 1 ? name + std::to_string(n + 1) : name},
                             {"position", V(at)},
                             {"components", {Shape(primitive, size, at, color)}}};
                if (rotated) {
                    part["rotation"] = V(ReadVec3(p.at(5)));
                }
                list.push_back(part);
            }
        }
        return list;
    }

    // A mudguard over each wheel, fixed to the body (the wheel moves under it on its spring).
    json Arches(const json& chassis) {
        const json& wheel = chassis.at("wheel");
        const json& shapes = d_.at("shapes");
        const float radius = wheel.at("radius"), width = wheel.at("width");
        const float track = wheel.at("track");
        const float inner = radius + shapes.at("archClearance").get<float>();
        const float thickness = shapes.at("archThickness");
        const float across = width + shapes.at("archExtraWidth").get<float>();
        const int segments = shapes.at("archSegments");
        const std::string name = "vehicle_arch_" + Mm(inner) + "_" + Mm(thickness) + "_" +
                                 Mm(across) + "_" + std::to_string(segments);
        (*meshes_)[name] =
            VehicleShape::ObjText(VehicleShape::Arch(inner, thickness, across, segments));
        const std::string color = Color("arch", "arch");
        json list = json::array();
        for (const json& axle : chassis.at("axles")) {
            const float z = axle.at("z");
            for (const char side : {'L', 'R'}) {
                list.push_back({{"name", "Arch" + axle.at("name").get<std::string>() + side},
                                {"position", V(Vec3(side == 'L' ? -track : track, radius, z))},
                                {"components", {MeshRendererOf(name, color)}}});
            }
        }
        return list;
    }

    // What the driver sees of the cab from the cab view at `eye`: a dashboard under the
    // windscreen with an instrument binnacle, a steering wheel before the driver, and the
    // pillars and header that frame the glass. All of it stands inside the cab's shell, so from
    // outside only the glass shows; from inside the shell's faces turn away and the road shows
    // through the one-sided glass. `cabin` gives the windscreen's plane ("front", its z), its
    // lower and upper edges ("sill", "top"), its half width ("glass"), the cab's inner width
    // and roof.
    json Cabin(const json& cabin, const Vec3& eye) {
        const float front = cabin.at("front"), sill = cabin.at("sill"), top = cabin.at("top");
        const float glass = cabin.at("glass"), width = cabin.at("width");
        const float roof = cabin.at("roof");
        const float room = front - eye.z;
        if (!(room >= kMinEyeRoom && sill < eye.y && eye.y < top && top < roof && glass > 0 &&
              2 * glass <= width && std::abs(eye.x) < glass)) {
            throw Bad("cabin", "the cab view's eye must sit inside the cab, at least " +
                                   std::to_string(kMinEyeRoom).substr(0, 3) +
                                   " m behind the windscreen and between its edges");
        }
        const std::string dash = Color("dash", "cabin"), trim = Color("trim", "cabin");
        const std::string gauge = Color("gauge", "cabin"), rim = Color("tyre", "cabin");
        const float dashTop = std::max(sill + kDashLip, eye.y - kDashSlope * room);
        const float dashBack = std::max(front - kDashDepth, eye.z + kEyeToDash);
        const float depth = std::max(front - dashBack, kMinDashDepth);
        json list = json::array();
        auto add = [&](const char* name, const std::string& kind, Vec3 center, Vec3 size,
                       const std::string& color, Vec3 rotation = Vec3(0)) {
            json part = {{"name", name},
                         {"position", V(center)},
                         {"components", {Shape(kind, size, center, color)}}};
            if (rotation != Vec3(0)) {
                part["rotation"] = V(rotation);
            }
            list.push_back(part);
        };
        const float dashHeight = dashTop - sill + 0.4f;
        add("Dash", "bevel", {0, dashTop - dashHeight * 0.5f, front - depth * 0.5f},
            {width, dashHeight, depth}, dash);
        // The binnacle rises before the driver no higher than a gentler line down from the eye,
        // so it does not hide the road straight ahead.
        const float binnacleFar = front - depth * 0.2f;
        const float binnacleTop =
            std::min(dashTop + kBinnacleHeight, eye.y - kBinnacleSlope * (binnacleFar - eye.z));
        const float rise = binnacleTop - dashTop;
        if (rise < kMinGaugeRise) {
            throw Bad("cabin", "the windscreen's lower edge leaves no room for the instruments");
        }
        add("Binnacle", "bevel", {eye.x, dashTop + (rise - kDashLip) * 0.5f, front - depth * 0.5f},
            {kBinnacleWidth, rise + kDashLip, depth * 0.6f}, dash);
        const float gaugeZ = front - depth * 0.8f - 0.01f;
        const float gaugeSize = std::min(kGaugeDiameter, rise);
        for (const float dx : {-0.09f, 0.09f}) {
            add(dx < 0 ? "GaugeL" : "GaugeR", "tube", {eye.x + dx, dashTop + rise * 0.5f, gaugeZ},
                {gaugeSize, 0.012f, gaugeSize}, gauge, {90, 0, 0});
        }
        list.push_back(SteeringColumn(
            {eye.x, eye.y - kWheelRimDrop - kWheelRadius, front - depth - 0.04f}, rim));
        add("Header", "box", {0, (top + roof) * 0.5f, front - kHeaderDepth * 0.5f},
            {width, roof - top, kHeaderDepth}, trim);
        const float pillar = width * 0.5f - glass;
        if (pillar > 0.01f) {
            for (const float side : {-1.0f, 1.0f}) {
                add(side < 0 ? "PillarL" : "PillarR", "box",
                    {side * (glass + pillar * 0.5f), (sill + top) * 0.5f,
                     front - kPillarDepth * 0.5f},
                    {pillar, top - sill, kPillarDepth}, trim);
            }
        }
        return list;
    }

    // The steering wheel on its column, leaning with it; the wheel itself turns about the
    // column with the vehicle's steering.
    json SteeringColumn(const Vec3& at, const std::string& color) {
        const int segments = d_.at("shapes").at("ringSegments");
        const std::string mesh = "vehicle_steering_" + Mm(2 * kWheelRadius) + "_" + Mm(kWheelRim) +
                                 "_" + std::to_string(segments);
        (*meshes_)[mesh] =
            VehicleShape::ObjText(VehicleShape::SteeringWheel(kWheelRadius, kWheelRim, segments));
        json wheel = {{"name", "SteeringWheel"},
                      {"components",
                       {MeshRendererOf(mesh, color),
                        {{"type", "SteeringWheelTurn"}, {"fullLockDegrees", kWheelFullLock}}}}};
        return {{"name", "SteeringColumn"},
                {"position", V(at)},
                {"rotation", V(Vec3(kWheelTilt, 0, 0))},
                {"children", {wheel}}};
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
        const int segments = d_.at("shapes").at("wheelSegments");
        const std::string tyreMesh =
            "vehicle_tyre_" + Mm(radius) + "x" + Mm(width) + "_" + std::to_string(segments);
        (*meshes_)[tyreMesh] = VehicleShape::ObjText(VehicleShape::Tyre(radius, width, segments));
        json models = json::array();
        for (const json& axle : chassis.at("axles")) {
            const std::string axleName = axle.at("name").get<std::string>();
            const float z = axle.at("z");
            for (const char side : {'L', 'R'}) {
                const std::string name = "Wheel" + axleName + side;
                const float x = side == 'L' ? -track : track;
                entries.push_back({{"model", root + "/Wheels/" + name},
                                   {"position", V(Vec3(x, top, z))},
                                   {"radius", R2(radius)},
                                   {"steered", axle.value("steered", false)},
                                   {"driven", axle.value("driven", false)},
                                   {"handbrake", axle.value("handbrake", false)}});
                const float hubSize = radius * 2 * kHubShare;
                // The hub is an upright tube laid along the axle.
                json parts = json::array(
                    {{{"name", "Hub"},
                      {"rotation", {0, 0, 90}},
                      {"components",
                       {Shape("tube", Vec3(hubSize, width + kHubExtraWidth, hubSize), Vec3(0),
                              hub)}}},
                     {{"name", "Spoke"},
                      {"components",
                       {Renderer("box", Vec3(width + 2 * kHubExtraWidth, hubSize, kSpokeThickness),
                                 spoke)}}}});
                models.push_back({{"name", name},
                                  {"position", V(Vec3(x, radius, z))},
                                  {"components", {MeshRendererOf(tyreMesh, tyre)}},
                                  {"children", parts}});
            }
        }
        if (entries.empty()) {
            throw Bad("axles", "a vehicle needs wheels");
        }
        return {{"name", "Wheels"}, {"children", models}};
    }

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
    std::map<std::string, std::string>* meshes_ = nullptr;
};

}  // namespace

bool VehicleBuilder::Build(const nlohmann::json& description, std::vector<Model>& out,
                           std::string& error) {
    out.clear();
    return template_json::Guarded("vehicle list", error,
                                  [&] { out = Generator(description).Run(); });
}

bool VehicleBuilder::BuildFile(const std::filesystem::path& assets, std::vector<Model>& out,
                               std::string& error) {
    json description;
    return template_json::ReadFile(assets / "world" / "vehicles.json", description, error) &&
           Build(description, out, error);
}

size_t VehicleBuilder::TriangleCount(const Model& model, std::string& error) {
    size_t triangles = 0;
    std::function<bool(const json&)> walk = [&](const json& object) {
        for (const json& component : object.value("components", json::array())) {
            if (component.value("type", "") != "MeshRenderer") {
                continue;
            }
            std::shared_ptr<Mesh> mesh;
            if (component.contains("mesh")) {
                const auto text = model.meshes.find(component.at("mesh").get<std::string>());
                if (text == model.meshes.end()) {
                    error = "no mesh " + component.at("mesh").dump();
                    return false;
                }
                mesh = Mesh::ParseObj(text->second, error);
            } else {
                mesh = MeshBuilder::Primitive(component.at("primitive").get<std::string>(),
                                              ReadVec3(component.at("size")), error);
            }
            if (!mesh) {
                return false;
            }
            triangles += mesh->triangleCount();
        }
        for (const json& child : object.value("children", json::array())) {
            if (!walk(child)) {
                return false;
            }
        }
        return true;
    };
    for (const json& root : model.prefab.at("objects")) {
        if (!walk(root)) {
            return 0;
        }
    }
    return triangles;
}

std::string VehicleBuilder::PrefabText(const nlohmann::json& prefab) {
    return prefab.dump(2) + "\n";
}

}  // namespace lockhaul
