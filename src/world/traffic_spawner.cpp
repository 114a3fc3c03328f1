/*
 * Fills the closed traffic routes with kinematic cars and walkers, all under one root object that
 * Clear destroys to remove them. Spawn empties the other spawners it finds and itself, sorts the
 * routes into lanes and walkways, shares the wanted counts out by length, then gives each body its
 * box, its look and the component that drives it. One random sequence supplies colours and speeds,
 * a second the car models. Each draw moves its sequence on, so adding, dropping or reordering a
 * draw changes everything made after it.
 */
#include "world/traffic_spawner.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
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
// Room per walker along a walkway: 30 m holds at most seven.
constexpr float kWalkerSpacing = 4.0f;

// Mixed into the seed for the dice that pick the car kinds.
constexpr uint32_t kKindSeedMix = 0x5bd1e995u;

// Splits 0xRRGGBB into channels from 0 to 1, opaque: 0xff8000 gives red 1, green about 0.5 and
// blue 0.
Color Hex(uint32_t rgb) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1};
}

template <size_t N>
std::array<std::shared_ptr<Material>, N> Materials(const std::array<uint32_t, N>& colors) {
    std::array<std::shared_ptr<Material>, N> out;
    for (size_t i = 0; i < N; ++i) {
        out[i] = Material::Solid(Hex(colors[i]));
    }
    return out;
}

// A template by name, or null with an error line when it is missing or damaged (the body is then
// made without a look, so a bad name costs the picture, not the traffic); no name, no look.
std::shared_ptr<Prefab> LoadModel(const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    std::string error;
    std::shared_ptr<Prefab> prefab = Assets::Load<Prefab>(name, error);
    if (!prefab) {
        Log::Error("TrafficSpawner: no model '" + name + "': " + error);
    }
    return prefab;
}

// The model on a body, its pieces named in `paints` taking the matching colours.
void Dress(GameObject& body, const Prefab* model,
           std::initializer_list<std::pair<const char*, const std::shared_ptr<Material>*>> paints) {
    if (!model) {
        return;
    }
    // Parented to the body, so the look follows wherever the driving component moves it.
    GameObject* look = Engine::Current().Instantiate(*model, &body.transform());
    if (!look) {
        return;
    }
    for (const auto& [piece, material] : paints) {
        // A piece that is not found, or that has no renderer, is passed over and the rest are
        // still painted.
        if (Transform* child = look->transform().Find(piece)) {
            if (auto* renderer = child->gameObject().GetComponent<MeshRenderer>()) {
                renderer->SetMaterial(*material);
            }
        }
    }
}

// The object's origin lies at the bottom of its box: the centre is raised by half the height, so a
// 1.45 m tall car box spans 0 to 1.45. Being kinematic and free of gravity, the body stays put
// until its driving component moves it.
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
    // With no routes the total is zero and the division below would fail.
    if (total <= 0 || count <= 0) {
        return out;
    }
    int given = 0;
    std::vector<std::pair<float, size_t>> rest;
    for (size_t i = 0; i < routes.size(); ++i) {
        // Whole shares go out first and the fractions decide who gets the leftovers. Six cars on
        // lanes of 300 m and 100 m come to 4.5 and 1.5: four and one are given, and the sixth goes
        // to the first lane.
        const float exact = count * routes[i]->length() / total;
        const int room = static_cast<int>(routes[i]->length() / spacing);
        out[i] = std::min(room, static_cast<int>(exact));
        given += out[i];
        rest.push_back({exact - out[i], i});
    }
    // Equal fractions keep the order of the routes, so the same input always gives the same
    // shares.
    std::stable_sort(rest.begin(), rest.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Passes repeat because a full route leaves its part to the others. A pass that places nothing
    // means all are full, and the result then adds up to less than the count.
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
    // Whichever spawner runs last holds the traffic; running Spawn again on an earlier one takes
    // it back.
    for (TrafficSpawner* other : engine.FindObjectsOfType<TrafficSpawner>()) {
        if (other != this) {
            other->Clear();
        }
    }
    Clear();
    std::vector<TrafficRoute*> lanes, walkways;
    for (TrafficRoute* r : engine.FindObjectsOfType<TrafficRoute>()) {
        // Open paths and those without length get no traffic.
        if (r->length() > 0 && r->loop) {
            (r->pedestrian ? walkways : lanes).push_back(r);
        }
    }
    GameObject* root = engine.CreateObject("TrafficPopulation", &transform());
    population_ = root;
    std::mt19937 dice(static_cast<uint32_t>(seed));
    // Returns a reference into the list, which the callers below take the address of, so the list
    // must outlive the call to Dress. An empty list would divide by zero; the three passed here
    // have fixed, non-zero sizes.
    auto pick = [&dice](const auto& list) -> const auto& {
        return list[dice() % list.size()];
    };
    static constexpr std::array<uint32_t, 8> kPaint{0xc0392b, 0x2e86c1, 0xf4d03f, 0xecf0f1,
                                                    0x27ae60, 0x34495e, 0xe67e22, 0x7f8c8d};
    static constexpr std::array<uint32_t, 6> kShirts{0xd35400, 0x2980b9, 0x8e44ad,
                                                     0x16a085, 0xf1c40f, 0xbdc3c7};
    static constexpr std::array<uint32_t, 4> kSkin{0xf1c27d, 0xe0ac69, 0xc68642, 0x8d5524};

    // One material per colour, shared by every car or walker wearing it.
    auto paints = Materials(kPaint);
    auto shirts = Materials(kShirts);
    auto skins = Materials(kSkin);
    std::vector<std::shared_ptr<Prefab>> carLooks;
    for (const std::string& name : carModels) {
        carLooks.push_back(LoadModel(name));
    }
    const std::shared_ptr<Prefab> walkerLook = LoadModel(walkerModel);
    // The kinds come from dice of their own, so the colours and speeds (and with them how the
    // traffic drives) stay what the seed always gave.
    std::mt19937 kinds(static_cast<uint32_t>(seed) ^ kKindSeedMix);

    // A negative count is treated as none.
    const std::vector<int> carShare = Share(lanes, std::max(0, cars), kCarSpacing);
    for (size_t i = 0; i < lanes.size(); ++i) {
        for (int k = 0; k < carShare[i]; ++k) {
            // The box's 4.2 m depth equals the default carLength of TrafficCar; change both
            // together.
            GameObject* car = MakeBody("TrafficCar", root->transform(), 1200, {1.8f, 1.45f, 4.2f});
            // A model that failed to load keeps its null place in the list, so it can still be
            // picked and that car goes without a look.
            const Prefab* look =
                carLooks.empty() ? nullptr : carLooks[kinds() % carLooks.size()].get();
            // The paint is drawn even when there is no look, so a missing model does not shift the
            // speeds and colours that follow.
            Dress(*car, look, {{"Paint", &pick(paints)}});
            auto* driver = car->AddComponent<TrafficCar>();
            driver->route = &lanes[i]->gameObject();
            // Cars stand in the middle of equal stretches: four on a 100 m lane start at 12.5,
            // 37.5, 62.5 and 87.5.
            driver->startDistance = (k + 0.5f) * lanes[i]->length() / carShare[i];
            // One of five factors from 0.8 to 1.0, so a 10 m/s lane gets cars of 8 to 10 m/s.
            driver->speed = lanes[i]->speed * (0.8f + 0.05f * static_cast<float>(dice() % 5));
            ++spawnedCars_;
        }
    }
    // Walkers draw from the same dice after the cars, so changing the number of cars also changes
    // the walkers' colours and speeds.
    const std::vector<int> walkerShare = Share(walkways, std::max(0, pedestrians), kWalkerSpacing);
    for (size_t i = 0; i < walkways.size(); ++i) {
        for (int k = 0; k < walkerShare[i]; ++k) {
            GameObject* walker =
                MakeBody("Pedestrian", root->transform(), 70, {0.5f, 1.75f, 0.35f});
            // The shirt is picked before the skin, as it always was.
            const std::shared_ptr<Material>& shirt = pick(shirts);
            Dress(*walker, walkerLook.get(), {{"Shirt", &shirt}, {"Skin", &pick(skins)}});
            auto* legs = walker->AddComponent<Pedestrian>();
            legs->route = &walkways[i]->gameObject();
            legs->startDistance = (k + 0.5f) * walkways[i]->length() / walkerShare[i];
            // One of six factors from 0.85 to 1.1, so some walkers go faster than the walkway's
            // own speed.
            legs->speed = walkways[i]->speed * (0.85f + 0.05f * static_cast<float>(dice() % 6));
            ++spawnedPedestrians_;
        }
    }
}

LOCKHAUL_COMPONENT(TrafficSpawner, field("cars", &TrafficSpawner::cars),
                   field("pedestrians", &TrafficSpawner::pedestrians),
                   field("seed", &TrafficSpawner::seed),
                   field("carModels", &TrafficSpawner::carModels),
                   field("walkerModel", &TrafficSpawner::walkerModel),
                   operation("Spawn", &TrafficSpawner::Spawn),
                   operation("Clear", &TrafficSpawner::Clear));

}  // namespace lockhaul
