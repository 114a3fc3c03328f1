#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driving/mission_autopilot.hpp"
#include "mission/barrier_controller.hpp"
#include "mission/check_point_script.hpp"
#include "mission/parking_handler.hpp"
#include "platform/vehicle/vehicle_fixture.hpp"

namespace lockhaul {
namespace {

// The shipped truck on flat ground with a two-checkpoint chain turning right and a zone after it.
class MissionAutopilotTest : public testing::VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        second = Checkpoint("Checkpoint2", Vec3(40, 0, 60), nullptr);
        first = Checkpoint("Checkpoint1", Vec3(0, 0, 60), second);
        second->SetActive(false);
        GameObject* zone = engine.CreateObject("ParkingZone");
        zone->transform().SetPosition(zoneCentre);
        zone->transform().SetRotation(QuatFromEuler(Vec3(0, 90, 0)));
        auto* volume = zone->AddComponent<BoxCollider>();
        volume->SetTrigger(true);
        volume->SetSize(Vec3(6, 4, 12));
        volume->SetCenter(Vec3(0, 2, 0));
        zone->AddComponent<ParkingHandler>();
        Frames(1);
    }
    GameObject* Checkpoint(const char* name, const Vec3& at, GameObject* next) {
        GameObject* object = engine.CreateObject(name);
        object->SetTag("CarArrowTarget");
        object->transform().SetPosition(at);
        auto* volume = object->AddComponent<BoxCollider>();
        volume->SetTrigger(true);
        volume->SetSize(Vec3(10, 6, 10));
        volume->SetCenter(Vec3(0, 3, 0));
        object->AddComponent<CheckPointScript>()->nextChk = next;
        return object;
    }
    float FlatDistance(const Vec3& a, const Vec3& b) const {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }

    const Vec3 zoneCentre{80, 0, 60};
    GameObject* first = nullptr;
    GameObject* second = nullptr;
};

// Each of the vehicles the levels name: the steering geometry, the nose and the weight are
// measured from the one it drives.
class MissionAutopilotVehicleTest : public MissionAutopilotTest,
                                    public ::testing::WithParamInterface<const char*> {
protected:
    std::string TemplateName() const override { return GetParam(); }
};

TEST_P(MissionAutopilotVehicleTest, FollowsTheChainAndStopsOnTheZonesCentre) {
    auto* pilot = truck->AddComponent<MissionAutopilot>();
    bool parked = false;
    // Speeding up no harder than asked: the pedals are worked out from this vehicle's own
    // engine and weight, so loose crates would stay put on any of them.
    constexpr int kWindow = 15;
    std::vector<float> speeds;
    float hardest = 0;
    for (int frame = 0; frame < 60 * 60 && !parked; ++frame) {
        Frames(1);
        speeds.push_back(vehicle->forwardSpeed());
        if (speeds.size() > kWindow) {
            const float gained = speeds.back() - speeds[speeds.size() - 1 - kWindow];
            hardest = std::max(hardest, gained * 60.0f / kWindow);
        }
        parked = pilot->parked() && std::abs(vehicle->forwardSpeed()) < 0.05f;
    }
    EXPECT_LT(hardest, pilot->maxAccel * 1.2f) << "m/s^2";
    ASSERT_TRUE(parked) << "at " << position().x << ", " << position().z;
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    EXPECT_LT(FlatDistance(position(), zoneCentre), 1.5f);
    EXPECT_GT(forward().x, 0.98f) << "stands along the zone";
    Seconds(3);
    EXPECT_LT(FlatDistance(position(), zoneCentre), 1.5f) << "and stays there";
}

INSTANTIATE_TEST_SUITE_P(ShopVehicles, MissionAutopilotVehicleTest,
                         ::testing::Values("truck", "red_hauler", "army_truck", "prison_bus",
                                           "armoured_van", "patrol_van"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param);
                         });

TEST_F(MissionAutopilotTest, WaitsBehindSomethingMovingInTheWayAndGoesOnWhenItLeaves) {
    // A stopped car half in the truck's lane, on the stretch to the first checkpoint.
    GameObject* car = engine.CreateObject("Car");
    car->transform().SetPosition(Vec3(0, 1, 35));
    car->AddComponent<BoxCollider>()->SetSize(Vec3(2, 1.5f, 4));
    car->AddComponent<Rigidbody>()->isKinematic = true;
    auto* pilot = truck->AddComponent<MissionAutopilot>();
    Seconds(8);
    EXPECT_LT(std::abs(vehicle->forwardSpeed()), 0.3f);
    const float gap = (35 - 2) - (position().z + 4.4f);
    EXPECT_GT(gap, 0.5f) << "stopped short of it";
    EXPECT_LT(gap, 12.0f) << "but close behind";
    EXPECT_TRUE(first->activeSelf());
    Destroy(car);
    bool parked = false;
    for (int frame = 0; frame < 60 * 60 && !parked; ++frame) {
        Frames(1);
        parked = pilot->parked();
    }
    EXPECT_TRUE(parked);
}

// The gates are looked for once and again only when objects come or go: one put on the way
// after the start still slows the truck, and one taken away no longer does.
TEST_F(MissionAutopilotTest, SlowsForAGatePutOnTheWayAndNotOnceItIsGone) {
    auto* pilot = truck->AddComponent<MissionAutopilot>();
    Seconds(2);
    ASSERT_GT(pilot->wantedSpeed(), pilot->gateSpeed + 2) << "under way before the gate comes";
    GameObject* gate = engine.CreateObject("Gate");
    gate->transform().SetPosition(position() + forward() * 8.0f);
    gate->AddComponent<BarrierController>();
    Frames(2);
    EXPECT_LE(pilot->wantedSpeed(), pilot->gateSpeed + 0.5f);
    Destroy(gate);
    Frames(2);
    EXPECT_GT(pilot->wantedSpeed(), pilot->gateSpeed + 2);
}

TEST_F(MissionAutopilotTest, SwitchedOffItHandsTheControlsBack) {
    auto* pilot = truck->AddComponent<MissionAutopilot>();
    Seconds(2);
    EXPECT_FALSE(vehicle->playerInput);
    EXPECT_GT(vehicle->control.throttle, 0);
    pilot->SetEnabled(false);
    EXPECT_TRUE(vehicle->playerInput);
    EXPECT_TRUE(vehicle->control.idle());
}

}  // namespace
}  // namespace lockhaul
