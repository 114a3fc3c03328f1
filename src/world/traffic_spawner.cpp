#include "world/traffic_spawner.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/registry.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "world/pedestrian.hpp"
#include "world/traffic_car.hpp"
#include "world/traffic_route.hpp"

namespace lockhaul {
namespace {

// Room a car needs on its lane: its length plus a generous gap either side.
constexpr float kCarSpacing = 14.0f;
constexpr float kWalkerSpacing = 4.0f;

Color Hex(uint32_t rgb) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1};
}

void AddPart(GameObject& parent, const char* name, const char* primitive, const Vec3& position,
             const Vec3& size, Color color) {
    GameObject* part = Engine::Current().CreateObject(name, &parent.transform());
    part->transform().SetLocalPosition(position);
    auto* renderer = part->AddComponent<MeshRenderer>();
    renderer->primitive = primitive;
    renderer->size = size;
    renderer->material = Material::Solid(color);
}

GameObject* MakeBody(const char* name, Transform& parent, float mass, const Vec3& boxSize) {
    GameObject* object = Engine::Current().CreateObject(name, &parent);
    auto* body = object->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    body->mass = mass;
    auto* box = object->AddComponent<BoxCollider>();
    box->SetSize(boxSize);
    box->SetCenter({0, boxSize.y * 0.5f, 0});
    return object;
}

// Shares out `count` things over routes in proportion to their length, each route holding at
// most one per `spacing` metres.
std::vector<int> Share(const std::vector<TrafficRoute*>& routes, int count, float spacing) {
    std::vector<int> out(routes.size(), 0);
    float total = 0;
    for (TrafficRoute* r : routes) {
        total += r->length();
    }
    if (total <= 0 || count <= 0) {
        return out;
    }
    int given = 0;
    std::vector<std::pair<float, size_t>> rest;
    for (size_t i = 0; i < routes.size(); ++i) {
        const float exact = count * routes[i]->length() / total;
        const int room = static_cast<int>(routes[i]->length() / spacing);
        out[i] = std::min(room, static_cast<int>(exact));
        given += out[i];
        rest.push_back({exact - out[i], i});
    }
    std::stable_sort(rest.begin(), rest.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (bool progress = true; given < count && progress;) {
        progress = false;
        for (const auto& [share, i] : rest) {
            if (given < count && out[i] < static_cast<int>(routes[i]->length() / spacing)) {
                ++out[i];
                ++given;
                progress = true;
            }
        }
    }
    return out;
}

}  // namespace

void TrafficSpawner::Start() {
    Spawn();
}

void TrafficSpawner::OnDestroy() {
    Clear();
}

void TrafficSpawner::Clear() {
    if (population_) {
        Engine::Current().Destroy(population_.Get());
    }
    population_ = nullptr;
    spawnedCars_ = 0;
    spawnedPedestrians_ = 0;
}

void TrafficSpawner::Spawn() {
    Engine& engine = Engine::Current();
    for (TrafficSpawner* other : engine.FindObjectsOfType<TrafficSpawner>()) {
        if (other != this) {
            other->Clear();
        }
    }
    Clear();
    std::vector<TrafficRoute*> lanes, walkways;
    for (TrafficRoute* r : engine.FindObjectsOfType<TrafficRoute>()) {
        if (r->length() > 0 && r->loop) {
            (r->pedestrian ? walkways : lanes).push_back(r);
        }
    }
    GameObject* root = engine.CreateObject("TrafficPopulation", &transform());
    population_ = root;
    std::mt19937 dice(static_cast<uint32_t>(seed));
    auto pick = [&dice](const auto& list) { return list[dice() % list.size()]; };
    static constexpr std::array<uint32_t, 8> kPaint{0xc0392b, 0x2e86c1, 0xf4d03f, 0xecf0f1,
                                                    0x27ae60, 0x34495e, 0xe67e22, 0x7f8c8d};
    static constexpr std::array<uint32_t, 6> kShirts{0xd35400, 0x2980b9, 0x8e44ad,
                                                     0x16a085, 0xf1c40f, 0xbdc3c7};
    static constexpr std::array<uint32_t, 4> kSkin{0xf1c27d, 0xe0ac69, 0xc68642, 0x8d5524};

    const std::vector<int> carShare = Share(lanes, std::max(0, cars), kCarSpacing);
    for (size_t i = 0; i < lanes.size(); ++i) {
        for (int k = 0; k < carShare[i]; ++k) {
            GameObject* car = MakeBody("TrafficCar", root->transform(), 1200, {1.8f, 1.45f, 4.2f});
            AddPart(*car, "Body", "box", {0, 0.65f, 0}, {1.8f, 0.75f, 4.2f}, Hex(pick(kPaint)));
            AddPart(*car, "Cabin", "box", {0, 1.25f, -0.25f}, {1.6f, 0.55f, 2.2f}, Hex(0x2b3440));
            AddPart(*car, "FrontWheels", "box", {0, 0.3f, 1.35f}, {1.9f, 0.55f, 0.6f},
                    Hex(0x1c1c1c));
            AddPart(*car, "RearWheels", "box", {0, 0.3f, -1.35f}, {1.9f, 0.55f, 0.6f},
                    Hex(0x1c1c1c));
            auto* driver = car->AddComponent<TrafficCar>();
            driver->route = &lanes[i]->gameObject();
            driver->startDistance = (k + 0.5f) * lanes[i]->length() / carShare[i];
            driver->speed = lanes[i]->speed * (0.8f + 0.05f * static_cast<float>(dice() % 5));
            ++spawnedCars_;
        }
    }
    const std::vector<int> walkerShare = Share(walkways, std::max(0, pedestrians), kWalkerSpacing);
    for (size_t i = 0; i < walkways.size(); ++i) {
        for (int k = 0; k < walkerShare[i]; ++k) {
            GameObject* walker =
                MakeBody("Pedestrian", root->transform(), 70, {0.5f, 1.75f, 0.35f});
            AddPart(*walker, "Legs", "box", {0, 0.43f, 0}, {0.4f, 0.85f, 0.25f}, Hex(0x2c3e50));
            AddPart(*walker, "Torso", "box", {0, 1.18f, 0}, {0.5f, 0.65f, 0.3f},
                    Hex(pick(kShirts)));
            AddPart(*walker, "Head", "sphere", {0, 1.62f, 0}, {0.26f, 0.26f, 0.26f},
                    Hex(pick(kSkin)));
            auto* legs = walker->AddComponent<Pedestrian>();
            legs->route = &walkways[i]->gameObject();
            legs->startDistance = (k + 0.5f) * walkways[i]->length() / walkerShare[i];
            legs->speed = walkways[i]->speed * (0.85f + 0.05f * static_cast<float>(dice() % 6));
            ++spawnedPedestrians_;
        }
    }
}

LOCKHAUL_COMPONENT(TrafficSpawner, field("cars", &TrafficSpawner::cars),
                   field("pedestrians", &TrafficSpawner::pedestrians),
                   field("seed", &TrafficSpawner::seed), operation("Spawn", &TrafficSpawner::Spawn),
                   operation("Clear", &TrafficSpawner::Clear));

}  // namespace lockhaul
