#include <gtest/gtest.h>

#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_settings.hpp"
#include "world/traffic_car.hpp"
#include "world/traffic_route.hpp"

namespace lockhaul {
namespace {

// The real truck template among traffic: the truck collides with the cars' kinematic bodies,
// and a car stops behind the truck instead of driving into it.
class TrafficTruckTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Input::Reset();
        VehicleSettings::Global() = VehicleSettings{};
        PlayerDriveInput::HoldDriverInput(0, 0);
        previousRoot_ = Assets::Root();
        Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
        Assets::ClearCache();
        GameObject* ground = engine_.CreateObject("Ground");
        ground->SetTag("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {4000, 1, 4000};
        std::string error;
        auto prefab = Assets::Load<Prefab>("truck", error);
        ASSERT_TRUE(prefab) << error;
        truck_ = engine_.Instantiate(*prefab);
        ASSERT_NE(truck_, nullptr);
        truck_->transform().SetPosition({0, 0.3f, 0});
        vehicle_ = truck_->GetComponent<Vehicle>();
        ASSERT_NE(vehicle_, nullptr);
        vehicle_->playerInput = false;
        Run(2);
    }
    void TearDown() override {
        PlayerDriveInput::HoldDriverInput(0, 0);
        VehicleSettings::Global() = VehicleSettings{};
        Input::Reset();
        Assets::SetRoot(previousRoot_);
        Assets::ClearCache();
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine_.Frame(1.0 / 60);
        }
    }
    TrafficCar* Car(const Vec3& at) {
        GameObject* object = engine_.CreateObject("Car");
        object->transform().SetPosition(at);
        auto* body = object->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* box = object->AddComponent<BoxCollider>();
        box->size = {1.8f, 1.45f, 4.2f};
        box->center = {0, 0.725f, 0};
        return object->AddComponent<TrafficCar>();
    }

    Engine engine_;
    GameObject* truck_ = nullptr;
    Vehicle* vehicle_ = nullptr;
    std::filesystem::path previousRoot_;
};

TEST_F(TrafficTruckTest, TheTruckCannotDriveThroughACar) {
    TrafficCar* car = Car({0, 0, 20});
    const Vec3 carAt = car->transform().position();
    vehicle_->control = TruckControl{1, 0, 0, false};
    Run(10);
    // The truck's nose is about 4.5 m ahead of its origin; the car's tail is 2.1 m behind its own.
    EXPECT_LT(truck_->transform().position().z, carAt.z - 2.1f - 3.5f);
    EXPECT_GT(truck_->transform().position().z, 5.0f) << "the truck never got going";
    EXPECT_NEAR(glm::length(car->transform().position() - carAt), 0.0f, 0.01f)
        << "a kinematic car is not pushed";
}

TEST_F(TrafficTruckTest, ACarStopsBehindTheStandingTruck) {
    GameObject* lane = engine_.CreateObject("Lane");
    auto* route = lane->AddComponent<TrafficRoute>();
    route->points = {{0, 0, -80}, {0, 0, 200}};
    route->loop = false;
    GameObject* object = engine_.CreateObject("Car");
    auto* body = object->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    auto* box = object->AddComponent<BoxCollider>();
    box->size = {1.8f, 1.45f, 4.2f};
    box->center = {0, 0.725f, 0};
    auto* car = object->AddComponent<TrafficCar>();
    car->route = lane;
    Run(20);
    EXPECT_LT(car->currentSpeed(), 0.05f);
    EXPECT_EQ(car->blocker(), TrafficCar::Blocker::Player);
    // The truck's tail is about 4.5 m behind its origin; the car keeps its gap to it.
    const float carNose = car->transform().position().z + car->carLength * 0.5f;
    EXPECT_LT(carNose, truck_->transform().position().z - 4.5f);
    EXPECT_GT(carNose, truck_->transform().position().z - 4.5f - 2 * car->gap);
}

}  // namespace
}  // namespace lockhaul
