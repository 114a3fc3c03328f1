/*
 * Drives the fixture's truck at 60 frames a second and checks how it moves, steers, rests and
 * reads its input. The truck has already settled for two seconds when a test body starts, so
 * distances are taken from a position read there. Hold writes the controls once and they stay
 * until changed; with playerInput on, a frame refills them from the keyboard, the held driver
 * input or the gamepad, so those tests run a frame before reading them. The steering lock and
 * merge tests need no engine. The last tests move the truck across the wide ground and hand it to
 * the autopilot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/input.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle_autopilot.hpp"
#include "support/case_names.hpp"
#include "vehicle_fixture.hpp"

namespace lockhaul::testing {
namespace {

TEST_F(VehicleTest, SettlesOnAllSixWheels) {
    ASSERT_TRUE(vehicle->ready());
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(vehicle->WheelOnGround(i)) << "wheel " << i;
    }
    // The wheels are 0 to 5, so 6 is one past the end and must answer false.
    EXPECT_FALSE(vehicle->WheelOnGround(6));
    EXPECT_NEAR(position().y, 0.0f, 0.15f) << "the template's origin rides at ground level";
    EXPECT_GT(up().y, 0.999f);
}

TEST_F(VehicleTest, FullThrottleForThreeSecondsMovesForwardAndStaysUpright) {
    // From rest, 2 m/s^2 for 3 s gives 0.5 * 2 * 9 = 9 m and 6 m/s, inside the 7 to 20 m band and
    // above the 5 m/s floor.
    const Vec3 start = position();
    Hold(1, 0, 0);
    Seconds(3);
    const Vec3 moved = position() - start;
    EXPECT_GT(moved.z, 7.0f) << "about 2 m/s^2 for an 8 t truck";
    EXPECT_LT(moved.z, 20.0f);
    EXPECT_LT(std::abs(moved.x), 0.3f) << "straight ahead";
    EXPECT_GT(vehicle->forwardSpeed(), 5.0f);
    EXPECT_GT(up().y, 0.98f);
    EXPECT_LT(std::abs(heading()), 2.0f);
}

TEST_F(VehicleTest, TopSpeedIsKept) {
    Hold(1, 0, 0);
    Seconds(25);
    // The two bounds together show that the limit holds and that the truck really gets there, not
    // just that it is slow.
    EXPECT_LT(vehicle->forwardSpeed(), vehicle->maxSpeed + 0.5f);
    EXPECT_GT(vehicle->forwardSpeed(), vehicle->maxSpeed - 2.0f);
}

struct TurnCase {
    float steer;
    // The sign heading() must take: +1 for a right turn, -1 for a left one. Multiplying by it lets
    // one check serve both directions.
    float headingSign;
};

void PrintTo(const TurnCase& c, std::ostream* out) {
    *out << "steer " << c.steer;
}

// WithParamInterface only adds the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from VehicleTest.
class VehicleTurnTest : public VehicleTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(VehicleTurnTest, SteeringTurnsItWithoutTippingOver) {
    const TurnCase turn = GetParam();
    Hold(0.6f, 0, turn.steer);
    // Starts at 1, the value when perfectly upright, and keeps the worst frame, so a lean the
    // truck recovers from still counts.
    float lowestUp = 1;
    for (int frame = 0; frame < 5 * 60; ++frame) {
        Frames(1);
        lowestUp = std::min(lowestUp, up().y);
    }
    // heading() comes from atan2 and wraps at 180 degrees, so this check works only while the turn
    // stays under half a circle.
    EXPECT_GT(heading() * turn.headingSign, 30.0f) << "heading " << heading();
    EXPECT_GT(lowestUp, 0.95f) << "a low centre of mass keeps it upright in the turn";
}

INSTANTIATE_TEST_SUITE_P(BothWays, VehicleTurnTest,
                         ::testing::Values(TurnCase{1, 1}, TurnCase{-1, -1}));

TEST_F(VehicleTest, FullLockAtSpeedStaysUpright) {
    Hold(1, 0, 0);
    Seconds(7);
    ASSERT_GT(vehicle->forwardSpeed(), 12.0f);
    Hold(1, 0, 1);
    float lowestUp = 1;
    for (int frame = 0; frame < 4 * 60; ++frame) {
        Frames(1);
        lowestUp = std::min(lowestUp, up().y);
    }
    // Looser than in the gentler turn: 0.85 allows a lean of about 32 degrees, where 0.95 allows
    // about 18.
    EXPECT_GT(lowestUp, 0.85f);
}

TEST_F(VehicleTest, BrakingStopsItThenHoldingTheBrakeReverses) {
    Hold(1, 0, 0);
    Seconds(3);
    const float speed = vehicle->forwardSpeed();
    ASSERT_GT(speed, 5.0f);
    const Vec3 brakingFrom = position();
    Hold(0, 1, 0);
    int frames = 0;
    // The cap of 600 frames ends the loop if the truck does not stop; the frame count check below
    // then fails instead of the test hanging.
    while (vehicle->forwardSpeed() > 0.4f && frames < 10 * 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_LT(frames, 4 * 60) << "stops within a few seconds from " << speed << " m/s";
    EXPECT_LT(glm::length(position() - brakingFrom), 25.0f);
    EXPECT_GT(up().y, 0.98f);
    // The brake is still held from the Hold above; the same pedal now has to act as reverse.
    Seconds(3);
    EXPECT_LT(vehicle->forwardSpeed(), -1.0f) << "the held brake drives backwards once stopped";
    EXPECT_GE(vehicle->forwardSpeed(), -vehicle->maxReverseSpeed - 0.5f);
}

TEST_F(VehicleTest, ThrottleWhileRollingBackwardsBrakesFirst) {
    Hold(0, 1, 0);
    Seconds(3);
    ASSERT_LT(vehicle->forwardSpeed(), -2.0f);
    Hold(1, 0, 0);
    // Ten frames are a sixth of a second. Stopping from 2 m/s in that time would take 12 m/s^2,
    // more than gravity, so the truck must still be rolling back.
    Frames(10);
    EXPECT_LT(vehicle->forwardSpeed(), 0.0f) << "still rolling back while braking";
    Seconds(4);
    EXPECT_GT(vehicle->forwardSpeed(), 1.0f);
}

TEST_F(VehicleTest, AtRestItStaysAtRestAndSleeps) {
    const Vec3 start = position();
    const float startHeading = heading();
    Seconds(10);
    EXPECT_LT(glm::length(position() - start), 0.01f);
    EXPECT_NEAR(heading(), startHeading, 0.05f);
    EXPECT_TRUE(truck->GetComponent<Rigidbody>()->IsSleeping());
}

TEST_F(VehicleTest, CoastingComesToRestAndStays) {
    Hold(1, 0, 0);
    Seconds(2);
    Hold(0, 0, 0);
    Seconds(30);
    const Vec3 parked = position();
    EXPECT_LT(std::abs(vehicle->forwardSpeed()), 0.05f);
    Seconds(5);
    EXPECT_LT(glm::length(position() - parked), 0.01f) << "no creeping once stopped";
}

TEST_F(VehicleTest, InputWakesASleepingTruck) {
    Seconds(8);
    // Without this the test could pass on a truck that was never asleep and so never needed
    // waking.
    ASSERT_TRUE(truck->GetComponent<Rigidbody>()->IsSleeping());
    const Vec3 start = position();
    Hold(1, 0, 0);
    Seconds(2);
    EXPECT_GT(position().z - start.z, 2.0f);
}

TEST_F(VehicleTest, SteeringEasesOutAndBackToTheCentre) {
    Hold(0, 0, 1);
    Frames(6);  // 0.1 s at 70 degrees/s
    // One frame turns the wheels by 70 / 60 = 1.17 degrees, so a tolerance of 0.8 still notices
    // easing that is a frame out.
    EXPECT_NEAR(vehicle->steerAngle(), 7.0f, 0.8f);
    Seconds(1);
    EXPECT_NEAR(vehicle->steerAngle(), vehicle->maxSteerAngle, 0.01f)
        << "full lock at a standstill";
    Hold(0, 0, 0);
    Frames(6);  // back at 110 degrees/s
    EXPECT_NEAR(vehicle->steerAngle(), vehicle->maxSteerAngle - 11.0f, 0.8f);
    Seconds(1);
    // Exactly zero: the easing has to land on the centre, not stop near it or swing about it.
    EXPECT_EQ(vehicle->steerAngle(), 0.0f);
}

TEST_F(VehicleTest, LessLockAtSpeed) {
    Hold(1, 0, 0);
    Seconds(11);
    const float speed = vehicle->forwardSpeed();
    ASSERT_GT(speed, 15.0f);
    Hold(1, 0, 1);
    Frames(20);
    // The same blend as in the lock table below. With a 32 degree lock, a share of 0.35 and 22
    // m/s, a speed of 16.5 gives 32 * (1 - 0.65 * 0.75) = 16.4 degrees.
    const float expected = vehicle->maxSteerAngle *
                           (1 + (vehicle->steerAtTopSpeed - 1) *
                                    std::min(vehicle->forwardSpeed() / vehicle->maxSpeed, 1.0f));
    EXPECT_LT(vehicle->steerAngle(), vehicle->maxSteerAngle * 0.8f);
    EXPECT_NEAR(vehicle->steerAngle(), expected, 2.5f);
}

// The lock the driving and the autopilots steer with: full at a standstill, down to the
// top-speed share at the top speed and beyond, the same either way; unusable tuning falls back
// to sound figures instead of steering with NaN.
struct LockCase {
    float maxSteerAngle;
    float steerAtTopSpeed;
    float maxSpeed;
    // Signed: reversing at 11 m/s must give the same lock as driving forwards at 11.
    float speed;
    float lock;
};

void PrintTo(const LockCase& c, std::ostream* out) {
    *out << "lock " << c.maxSteerAngle << " (" << c.steerAtTopSpeed << " at " << c.maxSpeed
         << " m/s) at " << c.speed << " m/s";
}

class SteeringLockTest : public ::testing::TestWithParam<LockCase> {};

TEST_P(SteeringLockTest, EasesFromFullLockToTheTopSpeedShare) {
    const LockCase c = GetParam();
    // A bare vehicle without engine or truck is enough, as the lock follows from the three tuning
    // fields and the speed passed in.
    Vehicle vehicle;
    vehicle.maxSteerAngle = c.maxSteerAngle;
    vehicle.steerAtTopSpeed = c.steerAtTopSpeed;
    vehicle.maxSpeed = c.maxSpeed;
    EXPECT_NEAR(vehicle.SteeringLock(c.speed), c.lock, 1e-4f);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Half of the top speed gives 32 * (1 - 0.65 * 0.5) = 21.6, the full speed and beyond 32 * 0.35 =
// 11.2. A top speed of 0 counts as already reached. The NaN rows pin the fallbacks: a lock of 30
// degrees, a share of 1 (no reduction), and a top speed of 20, since 10 m/s then gives 32 * (1 -
// 0.5 * 0.5) = 24.
INSTANTIATE_TEST_SUITE_P(
    Table, SteeringLockTest,
    ::testing::Values(LockCase{32, 0.35f, 22, 0, 32}, LockCase{32, 0.35f, 22, 11, 21.6f},
                      LockCase{32, 0.35f, 22, -11, 21.6f}, LockCase{32, 0.35f, 22, 22, 11.2f},
                      LockCase{32, 0.35f, 22, 40, 11.2f}, LockCase{32, 0.35f, 0, 5, 11.2f},
                      LockCase{kNaN, 0.5f, 20, 0, 30}, LockCase{32, kNaN, 20, 20, 32},
                      LockCase{32, 0.5f, kNaN, 10, 24}),
    CaseIndexName());

TEST_F(VehicleTest, WheelModelsSitAndSpinWhereTheWheelsAre) {
    const std::vector<VehicleWheel>& wheels = vehicle->wheels;
    ASSERT_EQ(wheels.size(), 6u);
    for (const VehicleWheel& wheel : wheels) {
        ASSERT_TRUE(wheel.model);
        const Vec3 local = truck->transform().InverseTransformPoint(wheel.model->position());
        EXPECT_NEAR(local.x, wheel.position.x, 0.01f);
        EXPECT_NEAR(local.z, wheel.position.z, 0.01f);
        // Hanging below its suspension top, its bottom on the ground.
        EXPECT_LT(local.y, wheel.position.y - 0.3f);
        // The ground box is 1 m thick and centred at -0.5, so its top is at 0 and a standing
        // wheel's centre is one radius up.
        EXPECT_NEAR(wheel.model->position().y, wheel.radius, 0.05f);
    }
    Hold(1, 0, 0);
    Frames(60);
    // Rolls forwards about its axle: its forward axis, seen from the truck, dips towards the
    // ground by the distance driven over the radius.
    Transform& rear = *wheels[4].model;
    // Taking out the truck's own rotation leaves the wheel's roll. Rolled forwards by an angle r,
    // the forward axis becomes (0, -sin r, cos r), so atan2(-y, z) returns r.
    auto rollAngle = [&] {
        const Vec3 axis =
            glm::inverse(truck->transform().rotation()) * rear.rotation() * Vec3(0, 0, 1);
        return std::atan2(-axis.y, axis.z);
    };
    const Vec3 from = position();
    float rolled = 0;
    float last = rollAngle();
    for (int frame = 0; frame < 30; ++frame) {
        Frames(1);
        const float now = rollAngle();
        // The angle jumps from pi to -pi once a turn. The remainder undoes that: from 3.1 to -3.1
        // the raw step of -6.2 becomes +0.08. It holds while a wheel turns less than half a turn
        // per frame.
        rolled += std::remainder(now - last, 2 * glm::pi<float>());
        last = now;
    }
    // The straight distance equals the path only because the truck is not steering here.
    const float driven = glm::length(position() - from);
    ASSERT_GT(driven, 1.0f);
    EXPECT_NEAR(rolled, driven / wheels[4].radius, 0.15f * driven / wheels[4].radius);
    const Vec3 axle = rear.rotation() * Vec3(1, 0, 0);
    EXPECT_NEAR(glm::dot(axle, truck->transform().right()), 1.0f, 0.01f);

    Hold(0, 0, 1);
    Seconds(1);
    const Vec3 steeredAxle = wheels[0].model->rotation() * Vec3(1, 0, 0);
    const Vec3 local = truck->transform().InverseTransformDirection(steeredAxle);
    // Yawed right by an angle s, the axle's z is -sin s in the truck's frame, so -0.3 asks for
    // more than about 17 degrees.
    EXPECT_LT(local.z, -0.3f) << "the front wheel model turns right with the steering";
    const Vec3 fixedAxle = wheels[2].model->rotation() * Vec3(1, 0, 0);
    EXPECT_NEAR(truck->transform().InverseTransformDirection(fixedAxle).z, 0.0f, 0.01f);
}

TEST_F(VehicleTest, PlayerInputReadsTheKeyboardAndTheDriver) {
    vehicle->playerInput = true;
    Input::PressKey(Key::W);
    Frames(1);
    EXPECT_EQ(vehicle->control.throttle, 1.0f);
    Input::ReleaseKey(Key::W);
    Input::PressKey(Key::Left);
    Frames(1);
    EXPECT_EQ(vehicle->control.throttle, 0.0f);
    EXPECT_EQ(vehicle->control.steer, -1.0f);
    Input::ReleaseKey(Key::Left);

    // One signed value covers both pedals: -1 becomes full brake with no throttle.
    PlayerDriveInput::HoldDriverInput(-1, 0.5f);
    Frames(1);
    EXPECT_EQ(vehicle->control.brake, 1.0f);
    EXPECT_EQ(vehicle->control.throttle, 0.0f);
    EXPECT_EQ(vehicle->control.steer, 0.5f);
    Frames(30);
    EXPECT_EQ(vehicle->control.brake, 1.0f) << "held until changed";

    PlayerDriveInput::HoldDriverInput(1, 0);
    const Vec3 start = position();
    Seconds(2);
    EXPECT_GT(position().z - start.z, 3.0f);
}

TEST_F(VehicleTest, GamepadDrivesToo) {
    vehicle->playerInput = true;
    // The first value is the steering and the second the throttle, as the checks below show.
    Input::SetGamepad(0.4f, 0.8f, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(vehicle->control.throttle, 0.8f);
    EXPECT_FLOAT_EQ(vehicle->control.steer, 0.4f);
}

TEST_F(VehicleTest, HiddenAndShownAgainItStillDrives) {
    truck->SetActive(false);
    Frames(2);
    EXPECT_FALSE(vehicle->ready());
    truck->SetActive(true);
    // Half a second for the vehicle to become ready and stand on its wheels again before the start
    // position is read.
    Frames(30);
    ASSERT_TRUE(vehicle->ready());
    const Vec3 start = position();
    Hold(1, 0, 0);
    Seconds(2);
    EXPECT_GT(position().z - start.z, 3.0f);
}

TEST(TruckControlTest, MergeTakesTheStrongerPedalAndAddsSteering) {
    TruckControl a{0.2f, 0, 0.7f, false};
    a.Merge(TruckControl{0.9f, 0.3f, 0.6f, true});
    EXPECT_FLOAT_EQ(a.throttle, 0.9f);
    EXPECT_FLOAT_EQ(a.brake, 0.3f);
    // 0.7 + 0.6 = 1.3 is clamped to 1.
    EXPECT_FLOAT_EQ(a.steer, 1.0f);
    EXPECT_TRUE(a.handbrake);
    // A NaN pedal leaves the 0.9 standing. The -3 is clamped to -1 before it is added, giving 1 -
    // 1 = 0; clamping only the sum of -2 would give -1.
    a.Merge(TruckControl{NAN, 0, -3, false});
    EXPECT_FLOAT_EQ(a.throttle, 0.9f);
    EXPECT_FLOAT_EQ(a.steer, 0.0f);
}

}  // namespace
}  // namespace lockhaul::testing

namespace lockhaul::testing {
namespace {

struct GroundPlace {
    Vec3 at;
};

void PrintTo(const GroundPlace& place, std::ostream* out) {
    *out << "at " << place.at;
}

class VehicleGroundTest : public VehicleTest, public ::testing::WithParamInterface<GroundPlace> {};

// Far from the ground box's centre its faces are hundreds of metres away: the wheels must still
// find it (Bullet's own convex ray casts miss such a box).
TEST_P(VehicleGroundTest, StandsOnItsWheelsAnywhereOnAWideGround) {
    truck->transform().SetPosition(GetParam().at);
    // Setting the position is a jump and not motion, so the engine is told before the next frame
    // runs.
    engine.Teleported(*truck);
    Seconds(2);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(vehicle->WheelOnGround(i)) << "wheel " << i;
    }
    EXPECT_NEAR(position().y, 0.0f, 0.1f);
}

// The ground reaches 2000 m from its centre along x and z, so these places lie well inside it and
// a wheel without contact cannot be blamed on the edge.
INSTANTIATE_TEST_SUITE_P(Places, VehicleGroundTest,
                         ::testing::Values(GroundPlace{Vec3(-360, 0, 120)},
                                           GroundPlace{Vec3(300, 0, 200)},
                                           GroundPlace{Vec3(150, 0, 380)},
                                           GroundPlace{Vec3(1000, 0, -700)}));

}  // namespace
}  // namespace lockhaul::testing

namespace lockhaul::testing {
namespace {

TEST_F(VehicleTest, AutopilotDrivesToItsTargetAndStops) {
    GameObject* goal = engine.CreateObject("Goal");
    goal->transform().SetPosition(Vec3(40, 0, 60));
    // Switched on before the autopilot is added, so the test can see it taken away and, once the
    // autopilot is disabled, given back.
    vehicle->playerInput = true;
    auto* autopilot = truck->AddComponent<VehicleAutopilot>();
    autopilot->target = &goal->transform();
    EXPECT_FALSE(vehicle->playerInput) << "it takes the controls over";
    Seconds(30);
    const Vec3 gap = goal->transform().position() - position();
    // Only the distance along the ground counts; height is left out.
    EXPECT_LT(std::hypot(gap.x, gap.z), autopilot->arriveDistance + 3.0f);
    EXPECT_LT(std::abs(vehicle->forwardSpeed()), 0.5f);
    EXPECT_GT(up().y, 0.95f);
    autopilot->SetEnabled(false);
    EXPECT_TRUE(vehicle->playerInput);
}

TEST_F(VehicleTest, AutopilotFollowsTheTaggedTargetWhenTheCurrentOneHides) {
    GameObject* first = engine.CreateObject("First");
    first->SetTag("Waypoint");
    first->transform().SetPosition(Vec3(0, 0, 40));
    GameObject* second = engine.CreateObject("Second");
    second->SetTag("Waypoint");
    second->transform().SetPosition(Vec3(-40, 0, 60));
    // Hidden at first, so the tag can lead only to the first waypoint until the two swap below.
    second->SetActive(false);
    auto* autopilot = truck->AddComponent<VehicleAutopilot>();
    autopilot->targetTag = "Waypoint";
    Seconds(1);
    ASSERT_EQ(autopilot->target.Get(), &first->transform());
    first->SetActive(false);
    second->SetActive(true);
    Seconds(30);
    EXPECT_EQ(autopilot->target.Get(), &second->transform());
    const Vec3 gap = second->transform().position() - position();
    EXPECT_LT(std::hypot(gap.x, gap.z), autopilot->arriveDistance + 3.0f);
}

}  // namespace
}  // namespace lockhaul::testing
