#include <gtest/gtest.h>

#include "world/traffic_route.hpp"
#include "world/truck_fixture.hpp"

namespace lockhaul {
namespace {

// The truck collides with the cars' kinematic bodies, and a car stops behind the truck instead
// of driving into it.
using TrafficTruckTest = testing::TruckFixture;

TEST_F(TrafficTruckTest, TheTruckCannotDriveThroughACar) {
    TrafficCar* car = Car({0, 0, 20});
    const Vec3 carAt = car->transform().position();
    vehicle->control = TruckControl{1, 0, 0, false};
    Seconds(10);
    // The truck's nose is about 4.5 m ahead of its origin; the car's tail is 2.1 m behind its own.
    EXPECT_LT(truck->transform().position().z, carAt.z - 2.1f - 3.5f);
    EXPECT_GT(truck->transform().position().z, 5.0f) << "the truck never got going";
    EXPECT_NEAR(glm::length(car->transform().position() - carAt), 0.0f, 0.01f)
        << "a kinematic car is not pushed";
}

TEST_F(TrafficTruckTest, ACarStopsBehindTheStandingTruck) {
    GameObject* lane = engine.CreateObject("Lane");
    auto* route = lane->AddComponent<TrafficRoute>();
    route->points = {{0, 0, -80}, {0, 0, 200}};
    route->loop = false;
    TrafficCar* car = Car({0, 0, -80});
    car->route = lane;
    Seconds(20);
    EXPECT_LT(car->currentSpeed(), 0.05f);
    EXPECT_EQ(car->blocker(), TrafficCar::Blocker::Player);
    // The truck's tail is about 4.5 m behind its origin; the car keeps its gap to it.
    const float carNose = car->transform().position().z + car->carLength * 0.5f;
    EXPECT_LT(carNose, truck->transform().position().z - 4.5f);
    EXPECT_GT(carNose, truck->transform().position().z - 4.5f - 2 * car->gap);
}

}  // namespace
}  // namespace lockhaul
