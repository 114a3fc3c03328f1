/*
 * Drives the on-screen vehicle controls and the vehicle camera through simulated frames. The
 * controls tests build pedals, steering buttons and a wheel by hand, press them with numbered
 * pointers, and compare what Read() returns in each steering mode. The mode comes from the global
 * VehicleSettings, so it is reset around each test. The camera tests place a vehicle object
 * directly and check where each view puts the camera, with and without lag.
 */
#include <gtest/gtest.h>

#include "platform/engine/transform.hpp"
#include "platform/ui/ui_test_fixture.hpp"
#include "platform/vehicle/driving_controls.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_camera.hpp"
#include "platform/vehicle/vehicle_settings.hpp"
#include "support/case_names.hpp"

namespace lockhaul::testing {
namespace {

// The driving screen: pedals on the right, left/right buttons in a group on the left, and a
// steering wheel 300 units wide left of centre, on a 1920x1080 canvas at scale 1.
class DrivingControlsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The settings are global and outlive the fixture, so a mode chosen by one test would
        // otherwise carry over into the next.
        VehicleSettings::Global() = VehicleSettings{};
        PlayerDriveInput::HoldDriverInput(0, 0);
        GameObject* canvas = MakeCanvas("DrivingScreen");
        controls = canvas->AddComponent<DrivingControls>();
        controls->throttlePedal =
            MakeButton("Throttle", canvas, Vec2(800, -300), Vec2(150, 250), &unused);
        controls->brakePedal =
            MakeButton("Brake", canvas, Vec2(600, -300), Vec2(150, 250), &unused);
        // Left and Right are placed relative to this group, so on the canvas their centres are at
        // x -700 - 120 = -820 and -700 + 120 = -580, both at y -300.
        buttons = MakeRect("SteerButtons", canvas, Vec2(-700, -300), Vec2(500, 250));
        controls->steerButtons = buttons;
        controls->leftButton = MakeButton("Left", buttons, Vec2(-120, 0), Vec2(200, 200), &unused);
        controls->rightButton = MakeButton("Right", buttons, Vec2(120, 0), Vec2(200, 200), &unused);
        wheel = MakeRect("Wheel", canvas, Vec2(-600, -200), Vec2(300, 300));
        controls->steeringWheel = wheel->GetComponent<RectTransform>();
        // One frame runs so that the tests begin with the controls already updated for the default
        // mode.
        Step();
    }
    void TearDown() override {
        VehicleSettings::Global() = VehicleSettings{};
        UiTest::TearDown();
    }
    // Screen pixel of a point given in canvas units from the centre (y up).
    static Vec2 Screen(Vec2 units) { return Vec2(960 + units.x, 540 - units.y); }
    // Changes only the settings; the widgets follow in the next frame, so callers step before
    // looking at them.
    void SetMode(bool tilt, bool steeringWheel) {
        VehicleSettings::Global().useTiltSteering = tilt;
        VehicleSettings::Global().useSteeringWheel = steeringWheel;
    }

    // The buttons count their taps here; it must outlive SetUp, as the buttons do.
    int unused = 0;
    DrivingControls* controls = nullptr;
    GameObject* buttons = nullptr;
    GameObject* wheel = nullptr;
};

// The two flags are independent, but tilt wins: with both on, neither the buttons nor the wheel
// are shown.
struct ModeCase {
    bool tilt;
    bool wheel;
    bool buttonsShown;
    bool wheelShown;
};

// GoogleTest finds this by its name and argument type and uses it to print the parameter when a
// case fails.
void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << "tilt " << (c.tilt ? "on" : "off") << ", wheel " << (c.wheel ? "on" : "off");
}

class DrivingControlsModeTest : public DrivingControlsTest,
                                public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DrivingControlsModeTest, ShowsTheSteeringWidgetsOfTheModeFromTheNextFrame) {
    const ModeCase c = GetParam();
    SetMode(c.tilt, c.wheel);
    Step();
    EXPECT_EQ(buttons->activeSelf(), c.buttonsShown);
    EXPECT_EQ(wheel->activeSelf(), c.wheelShown);
    EXPECT_TRUE(controls->throttlePedal->gameObject().activeSelf()) << "pedals always show";
    // Going back to the default checks that hidden buttons return, so the switch works in both
    // directions.
    SetMode(false, false);
    Step();
    EXPECT_TRUE(buttons->activeSelf());
    EXPECT_FALSE(wheel->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Modes, DrivingControlsModeTest,
                         ::testing::Values(ModeCase{false, false, true, false},
                                           ModeCase{false, true, false, true},
                                           ModeCase{true, false, false, false},
                                           ModeCase{true, true, false, false}));

TEST_F(DrivingControlsTest, PedalsAndButtonsActWhileHeld) {
    Input::PointerDown(0, Screen(Vec2(800, -300)));
    Input::PointerDown(1, Screen(Vec2(-820, -300)));
    // Repeating over several frames shows that a held control keeps acting, rather than only in
    // the frame of the press.
    for (int frame = 0; frame < 5; ++frame) {
        Step();
        EXPECT_EQ(controls->Read().throttle, 1.0f) << frame;
        EXPECT_EQ(controls->Read().steer, -1.0f) << frame;
        EXPECT_EQ(controls->Read().brake, 0.0f);
    }
    Input::PointerUp(0, Screen(Vec2(800, -300)));
    Step();
    EXPECT_EQ(controls->Read().throttle, 0.0f);
    EXPECT_EQ(controls->Read().steer, -1.0f);
    Input::PointerUp(1, Screen(Vec2(-820, -300)));
    Step();
    EXPECT_EQ(controls->Read().steer, 0.0f);
}

TEST_F(DrivingControlsTest, ButtonsSteerNothingInTheOtherModes) {
    SetMode(false, true);
    Step();
    // This point is inside the wheel's square too, but a finger that rests without moving does not
    // turn the wheel, so steer stays 0 for both reasons.
    Input::PointerDown(0, Screen(Vec2(-580, -300)));  // where the right button was
    Step();
    Step();
    EXPECT_EQ(controls->Read().steer, 0.0f);
}

TEST_F(DrivingControlsTest, TiltSteersOnlyInTiltMode) {
    // The device is already tilted while tilt mode is off; the same reading gives half steer once
    // the mode is on.
    Input::SetAcceleration(Vec3(0.275f, -0.96f, 0));
    Step();
    EXPECT_EQ(controls->Read().steer, 0.0f);
    SetMode(true, false);
    Step();
    EXPECT_NEAR(controls->Read().steer, 0.5f, 1e-4f);
    // A strong tilt gives exactly -1, so the steer value is limited to full lock.
    Input::SetAcceleration(Vec3(-0.9f, -0.4f, 0));
    Step();
    EXPECT_EQ(controls->Read().steer, -1.0f);
    Input::SetAcceleration(Vec3(0.04f, -1, 0));
    Step();
    EXPECT_EQ(controls->Read().steer, 0.0f) << "inside the dead zone";
}

TEST_F(DrivingControlsTest, DraggedWheelSteersAndSpringsBack) {
    SetMode(false, true);
    Step();
    const Vec2 center(-600, -200);
    // The finger lands 120 units above the centre, inside the wheel's half width of 150, and then
    // circles it at that radius.
    Input::PointerDown(3, Screen(center + Vec2(0, 120)));
    Step();
    Input::PointerMove(3, Screen(center + Vec2(120, 0)));  // a quarter turn clockwise
    Step();
    EXPECT_NEAR(controls->wheelAngle(), 90.0f, 0.01f);
    // Full lock is 180 degrees, so 90 degrees gives a steer of 0.5.
    EXPECT_NEAR(controls->Read().steer, 0.5f, 1e-4f);
    Input::PointerMove(3, Screen(center + Vec2(0, -120)));
    Step();
    // By now the finger has gone three quarters round, 270 degrees, but the angle stops at 180.
    Input::PointerMove(3, Screen(center + Vec2(-120, 0)));
    Step();
    EXPECT_NEAR(controls->wheelAngle(), 180.0f, 0.01f) << "held at full lock past the bottom";
    EXPECT_EQ(controls->Read().steer, 1.0f);
    Input::PointerUp(3, Screen(center + Vec2(-120, 0)));
    Step();
    EXPECT_LT(controls->wheelAngle(), 180.0f);
    // Thirty frames are half a second. The comparison after them is exact, so the wheel has to
    // land on zero and not merely get close.
    for (int frame = 0; frame < 30; ++frame) {
        Step();
    }
    EXPECT_EQ(controls->wheelAngle(), 0.0f);
    EXPECT_EQ(controls->Read().steer, 0.0f);
}

TEST_F(DrivingControlsTest, ADragStartedOutsideTheWheelTurnsNothing) {
    SetMode(false, true);
    Step();
    Input::PointerDown(0, Screen(Vec2(0, 300)));
    Step();
    // This is the top of the wheel, where the drag in the test above begins. Here the finger only
    // slides in, and where it first went down decides.
    Input::PointerMove(0, Screen(Vec2(-600, -80)));
    Step();
    EXPECT_EQ(controls->wheelAngle(), 0.0f);
}

TEST_F(DrivingControlsTest, HiddenControlsGiveNothing) {
    Input::PointerDown(0, Screen(Vec2(800, -300)));
    Step();
    ASSERT_EQ(controls->Read().throttle, 1.0f);
    // No frame runs between hiding and reading, and the finger is still down, so Read() itself
    // must notice that the controls are hidden.
    controls->gameObject().SetActive(false);
    EXPECT_EQ(controls->Read().throttle, 0.0f);
}

TEST_F(DrivingControlsTest, TheVehicleReadsThePedals) {
    // Nothing here links the vehicle to the controls; the brake value has to get there without the
    // test passing it on.
    auto* vehicle = engine.CreateObject("Truck")->AddComponent<Vehicle>();
    Input::PointerDown(0, Screen(Vec2(600, -300)));
    Step();
    Step();
    EXPECT_EQ(vehicle->control.brake, 1.0f);
    EXPECT_FALSE(vehicle->ready()) << "no Rigidbody: nothing to drive, nothing breaks";
}

// A camera following a vehicle object (no physics needed to place views).
class VehicleCameraTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        truck = engine.CreateObject("Truck");
        truck->transform().SetPosition(Vec3(10, 0, 20));
        truck->transform().SetRotation(QuatFromYaw(90));  // facing +X
        vehicle = truck->AddComponent<Vehicle>();
        vehicle->playerInput = false;
        camera = engine.CreateObject("Main Camera")->AddComponent<VehicleCamera>();
        // The first frame lets the camera find the vehicle, which the test never assigns, and take
        // its place behind it.
        Step();
    }
    GameObject* truck = nullptr;
    Vehicle* vehicle = nullptr;
    VehicleCamera* camera = nullptr;
};

TEST_F(VehicleCameraTest, ChaseViewSitsBehindAndAboveLookingAtTheVehicle) {
    EXPECT_TRUE(camera->vehicle) << "found by type";
    const Vec3 at = camera->transform().position();
    // The truck faces +X, so behind it means a smaller x. The camera is there after a single
    // frame, so the first placement has no lag.
    EXPECT_NEAR(at.x, 10 - camera->chaseDistance, 0.01f);
    EXPECT_NEAR(at.y, camera->chaseHeight, 0.01f);
    EXPECT_NEAR(at.z, 20, 0.01f);
    // Both vectors have length 1, so a dot product of 1 means that the camera looks straight at
    // the point chaseLookHeight above the truck's origin.
    const Vec3 look = glm::normalize(Vec3(10, camera->chaseLookHeight, 20) - at);
    EXPECT_NEAR(glm::dot(camera->transform().forward(), look), 1.0f, 1e-4f);

    // It follows with lag, catching up over time.
    truck->transform().SetPosition(Vec3(30, 0, 20));
    Step();
    const float lagging = camera->transform().position().x;
    // The truck jumped 20 units; after one frame the camera must have started moving but still be
    // more than 1 unit short.
    EXPECT_GT(lagging, 10 - camera->chaseDistance);
    EXPECT_LT(lagging, 30 - camera->chaseDistance - 1);
    // 180 frames are three seconds, enough to close the gap to within 0.05.
    for (int frame = 0; frame < 180; ++frame) {
        Step();
    }
    EXPECT_NEAR(camera->transform().position().x, 30 - camera->chaseDistance, 0.05f);
}

TEST_F(VehicleCameraTest, ChangeViewRunsTheHookFirstThenCyclesTheViews) {
    std::vector<int> viewsAtHook;
    camera->onChangeView.AddListener([&](const OpArg&) { viewsAtHook.push_back(camera->view); });
    camera->ChangeView();
    EXPECT_EQ(camera->view, VehicleCamera::Cab);
    // No frame has run since ChangeView, so the switch itself must place the camera.
    EXPECT_NEAR(glm::distance(camera->transform().position(),
                              truck->transform().TransformPoint(vehicle->cabView)),
                0.0f, 1e-4f);
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(camera->transform().rotation(), truck->transform().rotation())),
                1.0f, 1e-5f);
    camera->ChangeView();
    EXPECT_EQ(camera->view, VehicleCamera::High);
    EXPECT_GT(camera->transform().position().y, 20.0f);
    camera->ChangeView();
    EXPECT_EQ(camera->view, VehicleCamera::Chase);
    // The recorded values are the views being left: Chase, Cab and High, in that order.
    EXPECT_EQ(viewsAtHook, (std::vector<int>{0, 1, 2})) << "the hook runs before the switch";
}

TEST_F(VehicleCameraTest, CabViewMovesRigidlyWithTheVehicleAtItsOwnDriverSeat) {
    vehicle->cabView = Vec3(-0.4f, 2.1f, 1.5f);  // a van's seat, lower and further back
    camera->ChangeView();
    truck->transform().SetPosition(Vec3(-5, 1, 3));
    truck->transform().SetRotation(QuatFromYaw(200));
    // A single frame after both a move and a turn is enough for an exact match, so the cab view
    // has none of the lag of the chase view.
    Step();
    EXPECT_NEAR(glm::distance(camera->transform().position(),
                              truck->transform().TransformPoint(vehicle->cabView)),
                0.0f, 1e-4f);
}

}  // namespace
}  // namespace lockhaul::testing
