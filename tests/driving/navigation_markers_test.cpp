/*
 * Runs the engine a frame at a time to check two aids to finding the way: an arrow that turns to a
 * tagged target, and a map point whose marker sits at the rim of a circle round the player. The
 * arrow's tests hide, show and add targets between frames and then compare its target and its
 * heading. For the map point, the fixture loads a marker template and runs two frames, after which
 * MapPoint holds the marker made from it and the marker's MidPoint holds links back to point and
 * player. Later tests move or hide those objects and look at the marker's place and at which icon
 * is on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "driving/car_arrow.hpp"
#include "driving/map_point.hpp"
#include "driving/mid_point.hpp"
#include "driving_fixture.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "support/case_names.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul::testing {
namespace {

using CarArrowTest = DrivingTest;

// Position is set through the transform straight after creation, before a frame runs, so
// components that search by tag see the object where the test wants it.
GameObject* Tagged(Engine& engine, const char* name, const char* tag, Vec3 position) {
    GameObject* object = engine.CreateObject(name);
    object->SetTag(tag);
    object->transform().SetPosition(position);
    return object;
}

// The angle in degrees between the arrow's forward and the direction to `point`.
float AngleTo(const Transform& arrow, Vec3 point) {
    // The point must not coincide with the arrow, since a zero vector has no direction to
    // normalize.
    const Vec3 to = glm::normalize(point - arrow.position());
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN and
    // the comparison would fail for a perfectly aimed arrow.
    return glm::degrees(std::acos(std::clamp(glm::dot(arrow.forward(), to), -1.0f, 1.0f)));
}

TEST_F(CarArrowTest, PointsAtTheTaggedTargetKeepingWorldUp) {
    // Seen from the origin this is 50 along the ground and 6 up, about 6.8 degrees, so the arrow
    // has to pitch as well as turn.
    GameObject* target = Tagged(engine, "Checkpoint1", "CarArrowTarget", Vec3(30, 6, 40));
    auto* arrow = engine.CreateObject("CarArrow")->AddComponent<CarArrow>();
    Frame();
    EXPECT_EQ(arrow->target.Get(), target);
    EXPECT_LT(AngleTo(arrow->transform(), target->transform().position()), 0.1f);
    EXPECT_NEAR(glm::dot(arrow->transform().right(), Vec3(0, 1, 0)), 0.0f, 1e-4f)
        << "no roll: its right stays level";
}

TEST_F(CarArrowTest, HiddenTargetHandsOverToTheNextTaggedObject) {
    GameObject* first = Tagged(engine, "Checkpoint1", "CarArrowTarget", Vec3(0, 0, 50));
    GameObject* second = Tagged(engine, "Checkpoint2", "CarArrowTarget", Vec3(-50, 0, 0));
    // Hidden at first, so the search has a single candidate and the first choice is certain.
    second->SetActive(false);
    auto* arrow = engine.CreateObject("CarArrow")->AddComponent<CarArrow>();
    Frame();
    ASSERT_EQ(arrow->target.Get(), first);

    first->SetActive(false);
    second->SetActive(true);
    Frame();
    EXPECT_EQ(arrow->target.Get(), second) << "taken in the next frame";
    EXPECT_LT(AngleTo(arrow->transform(), first->transform().position()), 0.1f)
        << "the arrow does not turn in the frame it searches";
    // The handover takes two frames: one changes the target, the next turns the arrow. From the
    // origin the two targets are 90 degrees apart, so the angle checks cannot both pass on the
    // same heading.
    Frame();
    EXPECT_LT(AngleTo(arrow->transform(), second->transform().position()), 0.1f);
}

TEST_F(CarArrowTest, WithoutATargetItKeepsItsOrientationAndKeepsLooking) {
    auto* arrow = engine.CreateObject("CarArrow")->AddComponent<CarArrow>();
    // A heading other than the default, so an arrow that reset itself would be noticed.
    arrow->transform().SetRotation(QuatFromYaw(70));
    Frames(3);
    EXPECT_FALSE(arrow->target);
    EXPECT_NEAR(arrow->transform().eulerAngles().y, 70.0f, 1e-3f);
    GameObject* late = Tagged(engine, "Checkpoint9", "CarArrowTarget", Vec3(0, 0, -20));
    // One frame to find the newcomer and one to turn to it.
    Frames(2);
    EXPECT_EQ(arrow->target.Get(), late);
    EXPECT_LT(AngleTo(arrow->transform(), late->transform().position()), 0.1f);
}

TEST_F(CarArrowTest, ATargetUnderAHiddenParentCountsAsHidden) {
    GameObject* route = engine.CreateObject("Route");
    GameObject* inner = engine.CreateObject("Checkpoint1", &route->transform());
    inner->SetTag("CarArrowTarget");
    inner->transform().SetPosition(Vec3(10, 0, 0));
    GameObject* other = Tagged(engine, "Checkpoint2", "CarArrowTarget", Vec3(0, 0, 10));
    other->SetActive(false);
    auto* arrow = engine.CreateObject("CarArrow")->AddComponent<CarArrow>();
    Frame();
    ASSERT_EQ(arrow->target.Get(), inner);
    // Only the parent is switched off. The target's own flag stays on, so an arrow that looked at
    // that flag alone would keep pointing at it.
    route->SetActive(false);
    other->SetActive(true);
    Frames(2);
    EXPECT_EQ(arrow->target.Get(), other);
}

// A map point with an icon and a rim-marker template; the player tagged "Player".
class MapPointTest : public DrivingTest {
protected:
    void SetUp() override {
        DrivingTest::SetUp();
        Assets::SetRoot(assets.root());
        // Drops what was loaded under another root, so that "rim_marker" comes from the file
        // written next.
        Assets::ClearCache();
        assets.Write("prefabs/rim_marker.json", R"({"objects":[{"name":"RimMarker",
            "components":[{"type":"SpriteRenderer"},{"type":"MidPoint"}]}]})");
        player = Tagged(engine, "Truck", "Player", Vec3(0, 0, 0));
        point = Tagged(engine, "Destination", "Untagged", Vec3(20, 0, 0));
        pointIcon = point->AddComponent<SpriteRenderer>();
        mapPoint = point->AddComponent<MapPoint>();
        std::string error;
        // Has to be set before the first frame, because the point makes its marker from this
        // template when it starts.
        mapPoint->MapPointMidPoint = Assets::Load<Prefab>("rim_marker", error);
        ASSERT_TRUE(mapPoint->MapPointMidPoint) << error;
        Frames(2);  // the point's start, then the marker's
        marker = mapPoint->MapPointMidPointInstance.Get();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use marker and
        // midPoint without checking them again.
        ASSERT_NE(marker, nullptr);
        midPoint = marker->GetComponent<MidPoint>();
        ASSERT_NE(midPoint, nullptr);
    }
    SpriteRenderer* markerIcon() { return marker->GetComponent<SpriteRenderer>(); }

    TempAssets assets;
    GameObject* player = nullptr;
    GameObject* point = nullptr;
    SpriteRenderer* pointIcon = nullptr;
    MapPoint* mapPoint = nullptr;
    GameObject* marker = nullptr;
    MidPoint* midPoint = nullptr;
};

TEST_F(MapPointTest, CreatesItsRimMarkerForThisPointAndThePlayer) {
    EXPECT_EQ(midPoint->MapPoint.Get(), point);
    EXPECT_EQ(midPoint->Player.Get(), player);
    EXPECT_EQ(midPoint->Image.Get(), markerIcon());
    EXPECT_EQ(midPoint->MapPointImage.Get(), pointIcon);
    EXPECT_EQ(midPoint->Distance, 15.0f);
    int initialized = 0;
    for (const std::string& line : InfoLines()) {
        // Counts exact matches, as other lines may be in the log too; a second start would show up
        // as 2.
        initialized += line == "Initialized all mappoint" ? 1 : 0;
    }
    EXPECT_EQ(initialized, 1);
}

// The point is an offset from the player, not a place in the world, and must not be zero because
// the test normalizes it.
struct RimCase {
    Vec3 point;
    bool markerIconOn;
};

// gtest calls this to describe a case, which would otherwise show up as raw bytes in a failure.
void PrintTo(const RimCase& c, std::ostream* out) {
    using testing::operator<<;
    *out << "point " << c.point << (c.markerIconOn ? ", marker icon" : ", point icon");
}

class RimMarkerPlacementTest : public MapPointTest,
                               public ::testing::WithParamInterface<RimCase> {};

TEST_P(RimMarkerPlacementTest, SitsAtTheRimTowardsThePointAndSwitchesIconsAtTheDistance) {
    const RimCase c = GetParam();
    // The player stands off the origin, so a marker placed round the origin would fail. For the
    // offset (20, 0, 0) the point is at (23, 1, -2) and the marker belongs at (18, 1, -2).
    player->transform().SetPosition(Vec3(3, 1, -2));
    point->transform().SetPosition(Vec3(3, 1, -2) + c.point);
    Frame();
    const Vec3 offset = marker->transform().position() - player->transform().position();
    // Holds for near points too: a point 3.7 away still has its marker 15 out, only with the icon
    // off.
    EXPECT_NEAR(glm::length(offset), 15.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(offset), glm::normalize(c.point)), 1.0f, 1e-5f);
    EXPECT_EQ(markerIcon()->enabled(), c.markerIconOn);
    EXPECT_EQ(pointIcon->enabled(), !c.markerIconOn) << "exactly one icon on";
}

// The pair 14.9 and 15 fixes the edge: exactly 15 already counts as far. The fourth case, about
// 104 away, and the last, about 3.7, also differ in height, so the direction is checked in three
// dimensions.
INSTANTIATE_TEST_SUITE_P(Distances, RimMarkerPlacementTest,
                         ::testing::Values(RimCase{Vec3(20, 0, 0), true},
                                           RimCase{Vec3(0, 0, 14.9f), false},
                                           RimCase{Vec3(0, 0, 15), true},
                                           RimCase{Vec3(-60, 30, 80), true},
                                           RimCase{Vec3(2, 3, -1), false}));

TEST_F(MapPointTest, FollowsAReplacedPlayer) {
    // Hidden before the new one comes, so that only one of the two can be found by the tag.
    player->SetActive(false);
    GameObject* next = Tagged(engine, "Bus", "Player", Vec3(20, 0, 30));
    Frames(2);
    EXPECT_EQ(midPoint->Player.Get(), next);
    // The new player is 30 from the point, so the marker belongs at (20, 0, 15). That is 25 from
    // the old player at the origin, which tells the two apart.
    EXPECT_NEAR(glm::distance(marker->transform().position(), next->transform().position()), 15.0f,
                1e-3f);
}

TEST_F(MapPointTest, HidingThePointHidesItsMarkerAndShowingShowsIt) {
    InfoLines();
    // No frame runs between a switch and its check: the marker has to follow within the call
    // itself.
    point->SetActive(false);
    EXPECT_FALSE(marker->activeSelf());
    const std::vector<std::string> lines = InfoLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "script was removed"), lines.end());
    point->SetActive(true);
    EXPECT_TRUE(marker->activeSelf());
    mapPoint->SetEnabled(false);
    EXPECT_FALSE(marker->activeSelf()) << "switching the component off counts too";
}

TEST_F(MapPointTest, WithoutAPlayerTheMarkerStaysAndChangesNoIcon) {
    const Vec3 before = marker->transform().position();
    const bool iconBefore = markerIcon()->enabled();
    player->SetActive(false);
    // Moves the point from 20 to 5 away. With a player at the origin that would swap the icons, so
    // an unchanged icon shows that the hidden player is no longer used.
    point->transform().SetPosition(Vec3(5, 0, 0));
    Frames(2);
    EXPECT_FALSE(midPoint->Player);
    EXPECT_EQ(marker->transform().position(), before);
    EXPECT_EQ(markerIcon()->enabled(), iconBefore);
}

// Built on the plain fixture, so no template is set. Two frames are as many as MapPointTest needs
// to have its marker ready, so one made here would be seen.
TEST_F(DrivingTest, MapPointWithoutATemplateHasNoMarkerAndLogsNothing) {
    auto* mapPoint = engine.CreateObject("Gate")->AddComponent<MapPoint>();
    Frames(2);
    EXPECT_FALSE(mapPoint->MapPointMidPointInstance);
    for (const std::string& line : InfoLines()) {
        EXPECT_NE(line, "Initialized all mappoint");
    }
}

}  // namespace
}  // namespace lockhaul::testing
