/*
 * Spawns a town's traffic from the shipped assets and checks how it looks and whether the looks
 * affect how it moves. The fixture lays one lane and one walkway and sets a spawner to 24 cars and
 * 20 walkers. Spawn() makes the population afresh, steps one frame and copies kinds, colours and
 * speeds into a Population, so that two spawns can be compared element by element. The asset root,
 * the asset cache and the log are shared outside the fixture, so SetUp() and TearDown() must stay
 * paired.
 */
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "support/log_lines.hpp"
#include "world/pedestrian.hpp"
#include "world/traffic_car.hpp"
#include "world/traffic_route.hpp"
#include "world/traffic_spawner.hpp"

namespace lockhaul {
namespace {

constexpr double kFrame = 1.0 / 60;

// A tuple has the ordering that std::set needs to count distinct colours. Alpha is dropped, so
// colours that differ only there count as one.
std::tuple<float, float, float> Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

// What one spawn made: per car its kind (the model's root), paint and speed, per walker its
// shirt, skin and speed, in the order they were made.
struct Population {
    std::vector<std::string> kinds;
    std::vector<std::tuple<float, float, float>> paints;
    std::vector<float> carSpeeds;
    std::vector<std::tuple<float, float, float>> shirts, skins;
    std::vector<float> walkerSpeeds;
};

// The spawner is configured here but not run, so each test can change its models before the first
// spawn.
class TrafficSpawnerLooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        previousRoot_ = Assets::Root();
        Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
        Assets::ClearCache();
        // Empties the record so that errors logged before this point are not counted against the
        // test.
        Log::TakeRecorded();
        // A long lane loop and a walkway inside it, the two never crossing.
        for (const bool pedestrian : {false, true}) {
            // Route points are relative to their object, so the walkway covers 10 to 70 m on both
            // axes and stays inside the lane's 0 to 100 m. The lane is 400 m long, which gives 24
            // cars about 16.7 m each; shortening it could leave too little room for the full
            // count.
            GameObject* object = engine_.CreateObject(pedestrian ? "Walkway" : "Lane");
            object->transform().SetPosition(pedestrian ? Vec3(10, 0, 10) : Vec3(0));
            auto* route = object->AddComponent<TrafficRoute>();
            const float side = pedestrian ? 60.0f : 100.0f;
            route->points = {{0, 0, 0}, {0, 0, side}, {side, 0, side}, {side, 0, 0}};
            route->pedestrian = pedestrian;
            route->speed = pedestrian ? 1.3f : 10;
        }
        spawner_ = engine_.CreateObject("County")->AddComponent<TrafficSpawner>();
        spawner_->cars = 24;
        spawner_->pedestrians = 20;
    }
    void TearDown() override {
        // The cache goes together with the root, so that a later test does not get assets loaded
        // from this one's directory.
        Assets::SetRoot(previousRoot_);
        Assets::ClearCache();
        Log::SetEcho(true);
    }

    // Finds the first renderer below the body with that object name, or null. The names tie the
    // test to the object names inside the shipped models.
    static const MeshRenderer* Piece(GameObject& body, const char* name) {
        for (MeshRenderer* renderer : body.GetComponentsInChildren<MeshRenderer>()) {
            if (renderer->gameObject().name() == name) {
                return renderer;
            }
        }
        return nullptr;
    }

    // Spawns again and reads what it made, each body checked for its box and, when the traffic
    // is `dressed`, its one model.
    Population Spawn(bool dressed = true) {
        // Bodies left over from an earlier spawn would lengthen the vectors and break the
        // comparison of two populations, so this also checks that spawning replaces what was
        // there.
        spawner_->Spawn();
        engine_.Frame(kFrame);
        Population out;
        for (TrafficCar* car : engine_.FindObjectsOfType<TrafficCar>()) {
            GameObject& body = car->gameObject();
            const auto* box = body.GetComponent<BoxCollider>();
            EXPECT_TRUE(box && box->size() == Vec3(1.8f, 1.45f, 4.2f) &&
                        box->center() == Vec3(0, 0.725f, 0));
            EXPECT_EQ(body.transform().childCount(), dressed ? 1 : 0) << "one model a car";
            // The first child is the model's root, and its name tells the kind. An undressed car
            // has no child and is recorded with an empty kind, which keeps the vectors the same
            // length.
            out.kinds.push_back(body.transform().childCount() > 0
                                    ? body.transform().GetChild(0)->gameObject().name()
                                    : "");
            const MeshRenderer* paint = Piece(body, "Paint");
            EXPECT_EQ(paint != nullptr, dressed);
            // Without a model there is no paint to read, and a default colour fills the place.
            // Colours are therefore only worth comparing between dressed populations.
            out.paints.push_back(paint ? Rgb(paint->ResolveMaterial().color) : Rgb({}));
            out.carSpeeds.push_back(car->speed);
        }
        for (Pedestrian* walker : engine_.FindObjectsOfType<Pedestrian>()) {
            GameObject& body = walker->gameObject();
            const auto* box = body.GetComponent<BoxCollider>();
            EXPECT_TRUE(box && box->size() == Vec3(0.5f, 1.75f, 0.35f));
            const MeshRenderer* shirt = Piece(body, "Shirt");
            const MeshRenderer* skin = Piece(body, "Skin");
            EXPECT_EQ(shirt && skin, dressed);
            out.shirts.push_back(shirt ? Rgb(shirt->ResolveMaterial().color) : Rgb({}));
            out.skins.push_back(skin ? Rgb(skin->ResolveMaterial().color) : Rgb({}));
            out.walkerSpeeds.push_back(walker->speed);
        }
        return out;
    }

    Engine engine_;
    TrafficSpawner* spawner_ = nullptr;
    std::filesystem::path previousRoot_;
};

TEST_F(TrafficSpawnerLooksTest, CarsComeInSeveralKindsAndColoursAndWalkersInTheirOwnClothes) {
    const Population made = Spawn();
    EXPECT_TRUE(testing::TakeLogLines(Log::Level::Error).empty());
    ASSERT_EQ(made.kinds.size(), 24u);
    ASSERT_EQ(made.shirts.size(), 20u);
    const std::set<std::string> kinds(made.kinds.begin(), made.kinds.end());
    // With 24 cars the set must hold exactly these four kinds: a kind that never turns up fails as
    // surely as an unexpected one.
    EXPECT_EQ(kinds, (std::set<std::string>{"Saloon", "Estate", "Pickup", "Van"}));
    EXPECT_GE(std::set(made.paints.begin(), made.paints.end()).size(), 4u);
    EXPECT_GE(std::set(made.shirts.begin(), made.shirts.end()).size(), 3u);
    EXPECT_GE(std::set(made.skins.begin(), made.skins.end()).size(), 2u);
}

// The kinds are picked apart from the colours and speeds, so a town drives as it always did
// whichever models it is drawn with, or with none (bodies only).
TEST_F(TrafficSpawnerLooksTest, TheModelsChangeNeitherTheColoursNorTheSpeeds) {
    // The same spawner runs three times, with its own list of models, with one model and with
    // none. The vectors are compared in order, so the tenth car must get the same speed each time,
    // not merely a speed from the same range.
    const Population four = Spawn();
    spawner_->carModels = {"traffic_van"};
    const Population one = Spawn();
    EXPECT_EQ(std::set(one.kinds.begin(), one.kinds.end()), std::set<std::string>{"Van"});
    EXPECT_EQ(one.paints, four.paints);
    spawner_->carModels.clear();
    spawner_->walkerModel.clear();
    // Colours of this population are left out of the comparisons below, as bodies without models
    // have none to read.
    const Population none = Spawn(false);
    EXPECT_TRUE(testing::TakeLogLines(Log::Level::Error).empty()) << "bodies only is no fault";
    EXPECT_EQ(one.shirts, four.shirts);
    EXPECT_EQ(one.skins, four.skins);
    for (const Population* other : {&one, &none}) {
        EXPECT_EQ(other->carSpeeds, four.carSpeeds);
        EXPECT_EQ(other->walkerSpeeds, four.walkerSpeeds);
    }
}

// A model that is not shipped costs the picture, not the traffic.
TEST_F(TrafficSpawnerLooksTest, AMissingModelIsNamedAndTheTrafficStillRuns) {
    // One good model beside a bad one, and a walker path that leads to a scene instead of a model.
    spawner_->carModels = {"traffic_saloon", "no_such_car"};
    spawner_->walkerModel = "../scenes/Gameplay";
    spawner_->Spawn();
    const std::vector<std::string> errors = testing::TakeLogLines(Log::Level::Error);
    // Two errors for 44 bodies: a bad model is reported once, not once for each body that wanted
    // it. The car's error comes before the walker's.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("no_such_car"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("../scenes/Gameplay"), std::string::npos) << errors[1];
    EXPECT_EQ(spawner_->spawnedCars(), 24);
    EXPECT_EQ(spawner_->spawnedPedestrians(), 20);
    // Sixty frames are one second, enough for a car to cover more than a metre even while it is
    // still gathering speed.
    for (int i = 0; i < 60; ++i) {
        engine_.Frame(kFrame);
    }
    for (TrafficCar* car : engine_.FindObjectsOfType<TrafficCar>()) {
        EXPECT_GT(car->travelled(), 1.0f);
    }
}

}  // namespace
}  // namespace lockhaul
