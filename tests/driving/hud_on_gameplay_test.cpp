// The driving HUD on the shipped Gameplay scene, headless: level 3 (six checkpoints, a gate, four
// crates of which two may fall), played from the closed objective at fixed frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "driving/map_point.hpp"
#include "driving/minimap_route.hpp"
#include "driving_fixture.hpp"
#include "mission/game_manager.hpp"
#include "mission/inactive_on_collision_with_ground.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/text.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "platform/vehicle/vehicle_settings.hpp"

namespace lockhaul {
namespace {

// The stored level counts from 0, so level 3 is stored as 2, while the scene's paths call it
// Level03.
constexpr int kLevel3 = 2;

// Brings the real scene to the point where driving begins and offers lookups by path. If an ASSERT
// in SetUp fails, GoogleTest skips the test body, so the tests can use truck without checking it.
class HudOnGameplayTest : public testing::DrivingTest {
protected:
    void SetUp() override {
        DrivingTest::SetUp();
        // The level is stored after the base SetUp has opened the in-memory settings and before
        // the scene is loaded, so that the scene starts with this level.
        Prefs::SetInt("SelectedLevel", kLevel3);
        ASSERT_TRUE(engine.LoadScene("Gameplay"));
        // Half a second lets the scene's objects start before the manager is used.
        Frames(30);
        ASSERT_TRUE(GameManager::Instance);
        GameManager::Instance->RemoveObjective();
        Frames(2);
        truck = engine.FindWithTag("Player");
        ASSERT_NE(truck, nullptr);
    }
    // Held input, pointers and the screen size are static and would carry over into the next test,
    // so they are reset before the base class restores the rest.
    void TearDown() override {
        PlayerDriveInput::HoldDriverInput(0, 0);
        Input::Reset();
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        DrivingTest::TearDown();
    }

    GameObject* At(const char* path) {
        GameObject* object = engine.FindByPath(path);
        // A missing path is recorded as a failure that names the path, and the test goes on with
        // null.
        EXPECT_NE(object, nullptr) << path;
        return object;
    }
    std::string TextOf(const char* path) {
        GameObject* object = At(path);
        const Text* text = object ? object->GetComponent<Text>() : nullptr;
        // The fallback text carries the path, so a failed comparison says which label was missing.
        return text ? text->text() : "<no text at " + std::string(path) + ">";
    }
    void Place(const Vec3& position, float yaw = 0) {
        truck->transform().SetPosition(position);
        truck->transform().SetRotation(QuatFromYaw(yaw));
        // Setting the transform alone is not enough for a moved vehicle. The engine is told of the
        // jump once position and rotation are both in place.
        engine.Teleported(*truck);
    }
    static float Metres(const std::string& shown) {
        float value = 0;
        char unit[8] = {};
        // Both the number and the unit must be read, otherwise the result is -1. "1.2 km" gives
        // 1200 and "320 m" gives 320. The width of 7 leaves room for the closing zero in the 8
        // characters.
        if (std::sscanf(shown.c_str(), "%f %7s", &value, unit) != 2) {
            return -1;
        }
        return std::string(unit) == "km" ? value * 1000 : value;
    }

    GameObject* truck = nullptr;
};

TEST_F(HudOnGameplayTest, TheSpeedometerShowsTheVehiclesSpeedInKilometresPerHour) {
    EXPECT_EQ(TextOf("Canvas/HUD/SpeedPanel/SpeedText"), "0");
    PlayerDriveInput::HoldDriverInput(1, 0);
    Frames(180);
    const Vehicle* vehicle = truck->GetComponent<Vehicle>();
    ASSERT_NE(vehicle, nullptr);
    ASSERT_GT(vehicle->forwardSpeed(), 3.0f) << "three seconds of full throttle";
    // One more frame lets the panel write its text from a current speed before the two are
    // compared.
    Frames(1);
    const int shown = std::stoi(TextOf("Canvas/HUD/SpeedPanel/SpeedText"));
    // The text is a whole number and the truck is still accelerating, so 2 km/h of difference are
    // allowed.
    EXPECT_NEAR(shown, vehicle->forwardSpeed() * 3.6f, 2.0f);
}

TEST_F(HudOnGameplayTest, TheDistanceToGoFallsAsTheCheckpointsArePassed) {
    // From the start beside the depot: 24 m to the first checkpoint, then 90, 120, 60, 10 and 14
    // between the checkpoints; the zone lies on the last one.
    EXPECT_EQ(TextOf("Canvas/HUD/SpeedPanel/DistanceText"), "320 m");
    const char* chain[] = {"Level03/Checkpoints/Checkpoint1", "Level03/Checkpoints/Checkpoint2",
                           "Level03/Checkpoints/Checkpoint3"};
    // The legs add up to 24 + 90 + 120 + 60 + 10 + 14 = 318 m, shown as 320. The figures compared
    // below are read back from such rounded texts.
    float before = Metres(TextOf("Canvas/HUD/SpeedPanel/DistanceText"));
    for (const char* checkpoint : chain) {
        GameObject* point = At(checkpoint);
        ASSERT_TRUE(point && point->activeInHierarchy()) << checkpoint;
        // The truck is put right on the checkpoint instead of driven there, and the five frames
        // that follow give the contact time to be noticed.
        Place(point->transform().position());
        Frames(5);
        EXPECT_FALSE(point->activeSelf()) << checkpoint << " was passed";
        const float now = Metres(TextOf("Canvas/HUD/SpeedPanel/DistanceText"));
        // Even the shortest leg is visible through the rounding: after the first checkpoint 294 m
        // are left, so 320 falls to 290. Then 204 m shows as 200, and 84 m as 80.
        EXPECT_LT(now, before) << "after " << checkpoint;
        before = now;
    }
    // Standing on the third checkpoint: 60 + 10 + 14 m are left.
    EXPECT_EQ(TextOf("Canvas/HUD/SpeedPanel/DistanceText"), "80 m");
}

TEST_F(HudOnGameplayTest, TheCargoLineCountsALossAndTheAllowanceLeft) {
    // The two escaped bytes are the middle dot in UTF-8. The space after them also ends the hex
    // escape, which would otherwise take in any hex digits that followed.
    EXPECT_EQ(TextOf("Canvas/HUD/CargoPanel/CargoText"), "CARGO 4/4  \xC2\xB7  2 MAY FALL");
    GameObject* crate = At("Level03/Cargo/Crate2");
    ASSERT_NE(crate, nullptr);
    // The crate's own handler is called directly, so the loss is counted without waiting for a
    // crate to fall.
    crate->GetComponent<InactiveOnCollisionWithGround>()->InactivetheObject();
    Frames(1);
    EXPECT_EQ(TextOf("Canvas/HUD/CargoPanel/CargoText"), "CARGO 3/4  \xC2\xB7  1 MAY FALL");
    At("Level03/Cargo/Crate3")->GetComponent<InactiveOnCollisionWithGround>()->InactivetheObject();
    Frames(1);
    EXPECT_EQ(TextOf("Canvas/HUD/CargoPanel/CargoText"), "CARGO 2/4  \xC2\xB7  NONE MAY FALL");
}

TEST_F(HudOnGameplayTest, TheMapTurnsWithTheVehicleSoItsHeadingIsAlwaysUp) {
    Transform* map = truck->transform().Find("MapCamera");
    ASSERT_NE(map, nullptr);
    // The headings include a negative one and one past half a turn, where a mistake in wrapping or
    // sign would show.
    for (const float yaw : {0.0f, 90.0f, 200.0f, -45.0f}) {
        Place(Vec3(276, 0.5f, 410), yaw);
        Frames(1);
        const Vec3 up = map->up();
        const Vec3 ahead = truck->transform().forward();
        // The camera looks down, so its up vector lies nearly flat. Up and heading are both
        // reduced to x and z and normalised, which leaves just the compass direction to compare.
        const Vec2 mapUp = glm::normalize(Vec2(up.x, up.z));
        const Vec2 heading = glm::normalize(Vec2(ahead.x, ahead.z));
        // A dot product of 0.999 allows about 2.6 degrees between the two directions.
        EXPECT_GT(glm::dot(mapUp, heading), 0.999f)
            << "heading " << yaw << ": the top of the map is where the vehicle heads";
        EXPECT_LT(map->forward().y, -0.99f) << "heading " << yaw << ": it looks straight down";
    }
}

TEST_F(HudOnGameplayTest, TheMapDrawsInsideItsRoundFrameOnEveryScreenShape) {
    const Camera* map = truck->transform().Find("MapCamera")->gameObject().GetComponent<Camera>();
    const RectTransform* frameRect = At("Canvas/HUD/Minimap")->GetComponent<RectTransform>();
    // 16:9, a 20:9 phone and a 4:3 tablet.
    const struct {
        int width;
        int height;
    } shapes[] = {{1920, 1080}, {2400, 1080}, {2048, 1536}};
    for (const auto& shape : shapes) {
        ASSERT_TRUE(Screen::SetSize(shape.width, shape.height));
        // The frame gives the layout time to follow the new size and the map camera time to take
        // over its viewport.
        Frames(1);
        const UiRect frame = frameRect->screenRect();
        const PixelRect pixels = map->PixelRectIn(shape.width, shape.height);
        const std::string on = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        // Pixel rects and layout rects may round differently, hence the tolerance of one pixel.
        EXPECT_NEAR(pixels.x, frame.x, 1.0f) << on;
        EXPECT_NEAR(pixels.width, frame.width, 1.0f) << on;
        EXPECT_NEAR(pixels.height, frame.height, 1.0f) << on;
        // The camera's pixels count from the bottom and the frame's from the top, so the camera's
        // upper edge is turned round before the comparison.
        EXPECT_NEAR(shape.height - (pixels.y + pixels.height), frame.y, 1.0f)
            << on << ": top edges agree";
        EXPECT_NEAR(pixels.width, pixels.height, 1.0f)
            << on << ": square, so its round window is a circle";
    }
}

// The sprite a map icon shows.
std::string SpriteOf(GameObject* icon) {
    const SpriteRenderer* sprite = icon ? icon->GetComponent<SpriteRenderer>() : nullptr;
    // Null is accepted at each stage, so a missing icon, renderer or sprite gives an empty name
    // and fails in the caller with a readable message.
    return sprite && sprite->sprite ? sprite->sprite->assetName() : "";
}

TEST_F(HudOnGameplayTest, EachKindOfMapPointHasItsOwnIconAndItsRimMarkerWearsIt) {
    GameObject* place = nullptr;
    for (Transform* landmark : At("Landmarks")->transform().children()) {
        // The first active landmark stands for its kind. The search stops there even if it has no
        // MapIcon, and the ASSERT below then reports it.
        if (landmark->gameObject().activeSelf()) {
            Transform* icon = landmark->Find("MapIcon");
            place = icon ? &icon->gameObject() : nullptr;
            break;
        }
    }
    ASSERT_NE(place, nullptr) << "the level shows its landmarks";
    GameObject* points[] = {At("MapRoute/NextCheckpoint"), At("MapRoute/Destination"),
                            At("Level03/Gates/Gate1/MapIcon"), place};
    // A set keeps equal names once, so four entries at the end mean that no two kinds share a
    // sprite.
    std::set<std::string> kinds;
    for (GameObject* point : points) {
        ASSERT_NE(point, nullptr);
        const std::string sprite = SpriteOf(point);
        EXPECT_FALSE(sprite.empty()) << point->Path();
        kinds.insert(sprite);
        const MapPoint* mapPoint = point->GetComponent<MapPoint>();
        ASSERT_NE(mapPoint, nullptr) << point->Path();
        // The marker at the rim is a separate object that the map point holds, so its sprite is
        // compared with that of the icon itself.
        EXPECT_EQ(SpriteOf(mapPoint->MapPointMidPointInstance.Get()), sprite)
            << "the rim marker of " << point->Path() << " says what it points at";
    }
    EXPECT_EQ(kinds.size(), 4u) << "checkpoint, destination, gate and place look different";
}

TEST_F(HudOnGameplayTest, TheMapMarksTheNextCheckpointAndTheZoneAndDrawsTheRouteToThem) {
    GameObject* next = At("MapRoute/NextCheckpoint");
    GameObject* destination = At("MapRoute/Destination");
    const Vec3 first = At("Level03/Checkpoints/Checkpoint1")->transform().position();
    const Vec3 zone = At("Level03/ParkingZone")->transform().position();
    EXPECT_TRUE(next->activeSelf());
    // Just x and z are compared, since the icons may float at another height than the things they
    // mark.
    EXPECT_LT(glm::length(Vec2(next->transform().position().x - first.x,
                               next->transform().position().z - first.z)),
              0.01f);
    EXPECT_LT(glm::length(Vec2(destination->transform().position().x - zone.x,
                               destination->transform().position().z - zone.z)),
              0.01f);

    // The first dot lies one spacing from the vehicle towards the first checkpoint, the rest on.
    const MinimapRoute* route = engine.FindObjectOfType<MinimapRoute>();
    ASSERT_NE(route, nullptr);
    ASSERT_FALSE(route->dots().empty());
    const Vec3 from = truck->transform().position();
    const Vec3 dot = route->dots()[0]->transform().position();
    // The length checks how far away the first dot is. The dot product below checks its direction,
    // because a dot at the right distance could still lie on the wrong side.
    EXPECT_NEAR(glm::length(Vec2(dot.x - from.x, dot.z - from.z)), route->dotSpacing, 0.05f);
    const Vec2 toFirst = glm::normalize(Vec2(first.x - from.x, first.z - from.z));
    EXPECT_GT(glm::dot(glm::normalize(Vec2(dot.x - from.x, dot.z - from.z)), toFirst), 0.999f);

    // Near the zone with every checkpoint passed, only the few dots the way needs are shown.
    for (Transform* checkpoint : At("Level03/Checkpoints")->transform().children()) {
        // Switching the checkpoints off has the same effect on the route as passing them, and
        // leaves the zone as the one goal.
        checkpoint->gameObject().SetActive(false);
    }
    // Eight metres short of the zone, so the straight way left has a known length.
    Place(zone + Vec3(0, 0.5f, -8));
    Frames(2);
    EXPECT_FALSE(next->activeSelf()) << "no checkpoint is left to mark";
    int shown = 0;
    for (const Ref<GameObject>& each : route->dots()) {
        // Dots that are not needed stay in the list but are inactive, so the active ones are
        // counted and not the size of the list.
        shown += each->activeSelf() ? 1 : 0;
    }
    // The cast drops the fraction, so a last partial stretch gets no dot. With a spacing of 3 m, 8
    // / 3 would leave 2 dots.
    EXPECT_EQ(shown, static_cast<int>(8 / route->dotSpacing));
}

TEST_F(HudOnGameplayTest, TheParkingRingCountsDownTheSecondsToHoldOverTheBay) {
    GameObject* ring = At("Canvas/HUD/ParkingImage");
    const Vec3 zone = At("Level03/ParkingZone")->transform().position();
    Place(zone + Vec3(0, 0.5f, 0), 0);
    Frames(2);
    ASSERT_TRUE(ring->activeSelf());
    const struct {
        int frames;
        const char* shown;
    } steps[] = {{28, "4.5"}, {30, "4.0"}, {90, "2.5"}};
    // The frames add up over the steps, with the two before the ring check included: 30 frames are
    // 0.5 s and show 4.5, 60 show 4.0, and 150 are 2.5 s and show 2.5. The countdown thus starts
    // from five seconds.
    for (const auto& step : steps) {
        Frames(step.frames);
        EXPECT_EQ(TextOf("Canvas/HUD/ParkingImage/Label"), step.shown);
    }
    // It stands where the bay shows on the screen.
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vec3 seen = camera->WorldToViewportPoint(zone, 1920.0f / 1080.0f);
    // A point behind the camera can still give x and y values, so a positive depth is required
    // before they are used.
    ASSERT_GT(seen.z, 0);
    const Vec2 centre = ring->GetComponent<RectTransform>()->screenRect().center();
    EXPECT_NEAR(centre.x, seen.x * 1920, 2.0f);
    // Viewport y grows upwards and screen y downwards, so it is turned round before it is scaled
    // to 1080 pixels.
    EXPECT_NEAR(centre.y, (1 - seen.y) * 1080, 2.0f);
}

TEST_F(HudOnGameplayTest, TheTiltGaugeShowsOnlyInTiltModeAndLeansWithTheDevice) {
    GameObject* gauge = At("Canvas/DrivingScreen/TiltGauge/Panel");
    Frames(1);
    EXPECT_FALSE(gauge->activeSelf());
    VehicleSettings::Global().useTiltSteering = true;
    // A sideways reading of 0.5 is enough for full lock. The later -0.25 leans half as far the
    // other way, so the knob has to cross the middle and not merely move back.
    Input::SetAcceleration(Vec3(0.5f, 0, 0));
    Frames(3);
    ASSERT_TRUE(gauge->activeSelf());
    const RectTransform* knob =
        At("Canvas/DrivingScreen/TiltGauge/Panel/Knob")->GetComponent<RectTransform>();
    EXPECT_GT(knob->anchoredPosition.x, 100.0f) << "full lock to the right";
    Input::SetAcceleration(Vec3(-0.25f, 0, 0));
    Frames(3);
    EXPECT_LT(knob->anchoredPosition.x, -40.0f);
    VehicleSettings::Global().useTiltSteering = false;
    // The mode is read again while playing: clearing the flag hides the gauge within one frame,
    // with the device still tilted.
    Frames(1);
    EXPECT_FALSE(gauge->activeSelf());
}

TEST_F(HudOnGameplayTest, TheSteeringWheelPictureTurnsWithAFingerAndBackWhenLetGo) {
    VehicleSettings::Global().useSteeringWheel = true;
    Frames(2);
    GameObject* wheelObject = At("Canvas/DrivingScreen/SteeringWheel");
    const Image* wheel = wheelObject->GetComponent<Image>();
    ASSERT_TRUE(wheel->activeSprite());
    EXPECT_EQ(wheel->activeSprite()->assetName(), "steering_wheel_00");
    // A finger from the top of the rim round to its right side: a quarter turn clockwise.
    const UiRect rect = wheelObject->GetComponent<RectTransform>()->screenRect();
    const Vec2 centre = rect.center();
    // Four tenths of the width is 80 percent of the way from the centre to the edge, so the finger
    // stays on the wheel and well away from its middle.
    const float radius = rect.width * 0.4f;
    Input::PointerDown(1, centre + Vec2(0, -radius));
    Frames(1);
    for (int step = 1; step <= 9; ++step) {
        const float angle = glm::radians(10.0f * step);
        // The angle runs clockwise from the top. Screen y grows downwards, so 0 degrees is (0,
        // -1), the top, and 90 degrees is (1, 0), the right side.
        Input::PointerMove(1, centre + Vec2(std::sin(angle), -std::cos(angle)) * radius);
        Frames(1);
    }
    // The 24 pictures are 15 degrees apart, so a quarter turn ends on number 6.
    EXPECT_EQ(wheel->activeSprite()->assetName(), "steering_wheel_06") << "90 degrees of 24 steps";
    Input::PointerUp(1, centre + Vec2(radius, 0));
    // The wheel is not expected to jump back at once. It gets one second to return to upright.
    Frames(60);
    EXPECT_EQ(wheel->activeSprite()->assetName(), "steering_wheel_00") << "sprung back";
}

TEST_F(HudOnGameplayTest, TheControlsAreIconsThatDarkenWhilePressed) {
    const char* controls[] = {
        "Canvas/DrivingScreen/Throttle",           "Canvas/DrivingScreen/Brake",
        "Canvas/DrivingScreen/Handbrake",          "Canvas/DrivingScreen/SteerButtons/Left",
        "Canvas/DrivingScreen/SteerButtons/Right", "Canvas/DrivingScreen/CameraButton",
        "Canvas/DrivingScreen/ControlsButton",     "Canvas/HUD/PauseButton"};
    std::set<std::string> icons;
    for (const char* path : controls) {
        GameObject* control = At(path);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->GetComponentsInChildren<Text>(true).empty())
            << path << " is drawn, not written";
        Transform* icon = control->transform().Find("Icon");
        ASSERT_NE(icon, nullptr) << path;
        const Image* picture = icon->gameObject().GetComponent<Image>();
        ASSERT_TRUE(picture && picture->activeSprite()) << path;
        // A plain filled area would also count as a sprite, so the icon must be a real picture.
        EXPECT_FALSE(picture->activeSprite()->solid()) << path;
        icons.insert(picture->activeSprite()->assetName());
        const Selectable* button = control->GetComponent<Selectable>();
        ASSERT_NE(button, nullptr) << path;
        const Color pressed = button->pressedColor;
        // The three channels are averaged, so a strong tint is accepted as long as the colour as a
        // whole is dark enough.
        EXPECT_LT((pressed.r + pressed.g + pressed.b) / 3, 0.6f)
            << path << ": a clear pressed look";
    }
    // The set drops repeated names, so matching the number of controls proves that each icon is
    // different.
    EXPECT_EQ(icons.size(), std::size(controls)) << "each control its own icon";

    // A finger on the throttle darkens it while it holds.
    GameObject* throttle = At("Canvas/DrivingScreen/Throttle");
    const Selectable* pedal = throttle->GetComponent<Selectable>();
    // The finger goes to the centre of the button's rect as laid out on the screen, so the press
    // takes the same way as a real touch.
    const Vec2 centre = throttle->GetComponent<RectTransform>()->screenRect().center();
    Input::PointerDown(1, centre);
    Frames(1);
    EXPECT_TRUE(pedal->pressed());
    EXPECT_EQ(pedal->tintColor(), pedal->pressedColor);
    Input::PointerUp(1, centre);
    Frames(1);
    // One frame after release the normal colour is back in full.
    EXPECT_EQ(pedal->tintColor(), pedal->normalColor);
}

}  // namespace
}  // namespace lockhaul
