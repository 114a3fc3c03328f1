#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "driving/steering_wheel_turn.hpp"
#include "platform/render/camera.hpp"
#include "platform/vehicle/vehicle_camera.hpp"
#include "platform/vehicle/vehicle_fixture.hpp"

namespace lockhaul::testing {
namespace {

TEST(SteeringWheelTurnFor, FollowsTheRoadWheelsShareOfTheirLock) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float steer, lock, expected;
    } cases[] = {
        {0, 32, 0},       // straight ahead
        {32, 32, 270},    // full lock to the right: three quarters of a turn clockwise
        {-32, 32, -270},  // and to the left
        {8, 32, 67.5f},   // a quarter of the lock, a quarter of the turn
        {-18, 36, -135},  // a bus's wider lock
        {40, 32, 270},    // never past full lock
        {-99, 32, -270},  // either way
        {nan, 32, 0},     // nothing shown for a broken angle
        {10, 0, 0},       // or a vehicle without a lock
        {10, nan, 0},     // or an unreadable one
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(SteeringWheelTurn::TurnFor(c.steer, c.lock, 270), c.expected)
            << c.steer << " of " << c.lock;
    }
}

// The cab's steering wheel of real templates, steered at a standstill: how far its rim has
// turned clockwise as the driver sees it (degrees, -180..180), judged from where the top of the
// rim points in the column's own axes.
class CabSteeringWheelTest : public VehicleTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string TemplateName() const override { return GetParam(); }

    float Shown() {
        auto* wheel = truck->GetComponentInChildren<SteeringWheelTurn>();
        if (!wheel || !wheel->transform().parent()) {
            ADD_FAILURE() << "no steering wheel on its column";
            return 0;
        }
        const Transform& column = *wheel->transform().parent();
        const Vec3 top = column.InverseTransformDirection(wheel->transform().up());
        // It turns about the column, never off it.
        EXPECT_NEAR(top.z, 0.0f, 1e-3f);
        return glm::degrees(std::atan2(top.x, top.y));
    }
    float Expected() const {
        return std::remainder(
            SteeringWheelTurn::TurnFor(vehicle->steerAngle(), vehicle->maxSteerAngle, 270), 360.0f);
    }
};

TEST_P(CabSteeringWheelTest, TurnsWithTheRoadWheelsBothWaysAndBack) {
    EXPECT_NEAR(Shown(), 0.0f, 0.1f) << "upright while the wheels point ahead";
    for (const float steer : {1.0f, -1.0f}) {
        SCOPED_TRACE(steer);
        Hold(0, 0, steer);
        Frames(10);
        ASSERT_GT(vehicle->steerAngle() * steer, 3.0f);
        EXPECT_GT(Shown() * steer, 30.0f) << "turned the way the road wheels turn";
        EXPECT_NEAR(Shown(), Expected(), 0.5f);
        Seconds(1.5f);
        EXPECT_NEAR(std::abs(vehicle->steerAngle()), vehicle->maxSteerAngle, 0.01f);
        // Three quarters of a turn: the rim's top ends up on the other side of the column.
        EXPECT_NEAR(Shown(), -90.0f * steer, 0.5f) << "full lock";
        Hold(0, 0, 0);
        Seconds(1.5f);
        EXPECT_NEAR(vehicle->steerAngle(), 0.0f, 0.01f);
        EXPECT_NEAR(Shown(), 0.0f, 0.1f) << "back upright";
    }
}

// Followed from outside, the wheel is hidden behind the cab's glass and holds still; the cab
// view shows it turned as far as the road wheels are at once.
TEST_P(CabSteeringWheelTest, HoldsStillWhileTheCameraFollowsFromOutside) {
    GameObject* object = engine.CreateObject("MainCamera");
    object->AddComponent<Camera>();
    auto* camera = object->AddComponent<VehicleCamera>();
    camera->vehicle = vehicle;
    Hold(0, 0, 1);
    Frames(10);
    ASSERT_GT(vehicle->steerAngle(), 5.0f);
    EXPECT_NEAR(Shown(), 0.0f, 0.1f) << "turned in the chase view";
    camera->ChangeView();
    ASSERT_EQ(camera->view, VehicleCamera::Cab);
    Frames(1);
    EXPECT_NEAR(Shown(), Expected(), 0.5f);
    EXPECT_GT(Shown(), 30.0f);
    camera->ChangeView();
    ASSERT_EQ(camera->view, VehicleCamera::High);
    const float left = Shown();
    Hold(0, 0, -1);
    Frames(20);
    EXPECT_FLOAT_EQ(Shown(), left) << "turned in the high view";
}

INSTANTIATE_TEST_SUITE_P(Cabs, CabSteeringWheelTest, ::testing::Values("truck", "prison_bus"));

}  // namespace
}  // namespace lockhaul::testing
