// The ghost of a level's best run on the real Gameplay scene, headless at the fixed frame step.
// A first run of level 1 drives a few seconds along a curve and wins, which stores it as the
// level's best; a second run of the level, driven the same way, has the ghost beside the truck.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "mission/gameplay_scene_handler.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/time.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_list.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle.hpp"
#include "replay/ghost_vehicle.hpp"
#include "replay/replay_session.hpp"
#include "replay/replay_store.hpp"
#include "replay/run_recording.hpp"
#include "support/level_play.hpp"

namespace lockhaul {
namespace {

using testing::LevelPlay;

constexpr std::uint64_t kSeed = 20261225;
// Frames the first run drives before it wins: four seconds. The session offers the store no
// second copy of the run it finished last, so each test drives a run of its own length.
constexpr int kDriveFrames = 240;

// Where the truck stood after each fixed step of the mission clock, by step.
using Track = std::map<long long, Vec3>;

long long StepOf(double missionSeconds) {
    return std::llround(missionSeconds / Time::kFixedStepSeconds);
}

// Full throttle, straight for a second, then a steady right curve: a path that interpolating
// between the recorded poses must follow round the bend.
void HoldInputFor(int frame) {
    PlayerDriveInput::HoldDriverInput(1, frame < 60 ? 0.0f : 0.45f);
}

GameObject* GhostLook() {
    GhostVehicle* ghost = GhostVehicle::Instance.Get();
    return ghost ? ghost->model() : nullptr;
}

bool GhostShown() {
    GameObject* look = GhostLook();
    return look && look->activeInHierarchy();
}

class GhostVehicleTest : public testing::LevelPlayTest {
protected:
    // The first run: driven, its truck's track kept, then won.
    Track DriveAndWin(LevelPlay& play, int frames = kDriveFrames) {
        Track track;
        for (int frame = 0; frame < frames; ++frame) {
            HoldInputFor(frame);
            play.engine().Frame(LevelPlay::kFrameSeconds);
            EXPECT_FALSE(GhostShown()) << "a level with no best run has no ghost";
            track[StepOf(ReplaySession::MissionSeconds())] = play.vehicle().transform().position();
        }
        PlayerDriveInput::HoldDriverInput(0, 0);
        GameplaySceneHandler::Instance->GameCompleted();
        play.engine().Frame(LevelPlay::kFrameSeconds);
        EXPECT_TRUE(ReplayStore::Has(0, ReplayStore::Kind::Best)) << "the win was not kept";
        return track;
    }
};

TEST_F(GhostVehicleTest, TheGhostDrivesTheBestRunByMissionTimeAndTheTruckDrivesThroughIt) {
    Random::Seed(kSeed);
    LevelPlay play(0);
    ASSERT_TRUE(play.ok());
    const Track first = DriveAndWin(play);
    ASSERT_GT(glm::distance(first.begin()->second, first.rbegin()->second), 15.0f)
        << "the first run hardly moved";

    Random::Seed(kSeed);
    play.Restart();
    ASSERT_TRUE(play.ok());
    // The track keeps a pose every few steps; past its last one the ghost stands there until the
    // run's end, a few hundredths of a second.
    const RunRecording* best = ReplaySession::BestOfThisLevel();
    ASSERT_NE(best, nullptr);
    const long long lastPosed =
        static_cast<long long>(best->poses.size() - 1) * RunRecording::kPoseEverySteps -
        best->startStep;
    int compared = 0;
    float worstGhost = 0;
    float worstTruck = 0;
    for (int frame = 0; frame < kDriveFrames + 60; ++frame) {
        HoldInputFor(frame);
        play.engine().Frame(LevelPlay::kFrameSeconds);
        const auto at = first.find(StepOf(ReplaySession::MissionSeconds()));
        if (at == first.end() || at->first > lastPosed) {
            continue;
        }
        ASSERT_TRUE(GhostShown()) << "frame " << frame;
        ++compared;
        worstGhost = std::max(
            worstGhost, glm::distance(GhostVehicle::Instance->transform().position(), at->second));
        // Driven the same way through a ghost that stands where it stood: not pushed at all.
        worstTruck =
            std::max(worstTruck, glm::distance(play.vehicle().transform().position(), at->second));
    }
    EXPECT_GT(compared, kDriveFrames - 10);
    EXPECT_LT(worstGhost, 0.02f) << "metres between the ghost and the truck it recorded";
    EXPECT_LT(worstTruck, 0.001f) << "metres the ghost moved the truck off its first track";
    EXPECT_FALSE(GhostShown()) << "the ghost stays after its track ended";
}

TEST_F(GhostVehicleTest, TheGhostIsOnlyMeshesDrawnSeeThroughAfterTheWorldAndCastsNoShadow) {
    Random::Seed(kSeed);
    LevelPlay play(0);
    ASSERT_TRUE(play.ok());
    DriveAndWin(play, kDriveFrames - 30);
    const size_t vehicles = play.engine().FindObjectsOfType<Vehicle>().size();
    play.Restart();
    ASSERT_TRUE(play.ok());
    for (int frame = 0; frame < 60; ++frame) {
        HoldInputFor(frame);
        play.engine().Frame(LevelPlay::kFrameSeconds);
    }
    ASSERT_TRUE(GhostShown());

    // Nothing but meshes: nothing to collide with, drive or count, and no tag to be found by.
    GameObject& ghost = GhostVehicle::Instance->gameObject();
    int renderers = 0;
    for (Component* part : ghost.GetComponentsInChildren<Component>(true)) {
        if (part == GhostVehicle::Instance.Get()) {
            continue;
        }
        auto* renderer = dynamic_cast<MeshRenderer*>(part);
        ASSERT_NE(renderer, nullptr) << part->typeName() << " on " << part->gameObject().Path();
        EXPECT_EQ(part->gameObject().tag(), "Untagged") << part->gameObject().Path();
        ++renderers;
    }
    EXPECT_EQ(renderers,
              static_cast<int>(play.vehicle().GetComponentsInChildren<MeshRenderer>().size()));
    EXPECT_EQ(play.engine().FindObjectsOfType<Vehicle>().size(), vehicles);
    EXPECT_EQ(play.engine().FindAllWithTag("Player").size(), 1u);

    RenderQuality quality;
    quality.targetWidth = 1280;
    quality.targetHeight = 720;
    quality.shadows = true;
    quality.shadowMapSize = 1024;
    quality.shadowDistance = RenderQuality::kMaxShadowDistance;
    const FrameView frame = RenderList::Collect(play.engine(), quality);
    const auto main = std::find_if(frame.cameras.begin(), frame.cameras.end(),
                                   [](const CameraView& v) { return !v.camera->orthographic; });
    ASSERT_NE(main, frame.cameras.end());
    const CameraView& view = *main;
    const auto seeThrough = [](const MeshDraw& draw) { return draw.tint.a < 0.999f; };
    EXPECT_GT(std::count_if(view.transparent.begin(), view.transparent.end(), seeThrough),
              renderers / 2)
        << "the ghost, right beside the camera's truck, is mostly in view";
    EXPECT_EQ(std::count_if(view.opaque.begin(), view.opaque.end(), seeThrough), 0);
    ASSERT_TRUE(frame.shadow.enabled);
    EXPECT_EQ(std::count_if(frame.shadow.casters.begin(), frame.shadow.casters.end(), seeThrough),
              0);
}

TEST_F(GhostVehicleTest, TheGhostSwitchInThePauseMenuHidesTheGhostAtOnceAndShowsItAgain) {
    Random::Seed(kSeed);
    LevelPlay play(0);
    ASSERT_TRUE(play.ok());
    DriveAndWin(play, kDriveFrames - 60);
    play.Restart();
    ASSERT_TRUE(play.ok());
    play.engine().Frame(LevelPlay::kFrameSeconds);
    ASSERT_TRUE(GhostShown());

    GameplaySceneHandler::Instance->PauseButtonPressed();
    play.engine().Frame(LevelPlay::kFrameSeconds);
    UiSystem& ui = UiSystem::Current();
    GameObject* off = play.engine().FindByPath("Canvas/PauseScreen/Panel/GhostOff");
    GameObject* on = play.engine().FindByPath("Canvas/PauseScreen/Panel/GhostOn");
    ASSERT_TRUE(on && off);
    ASSERT_TRUE(on->activeInHierarchy()) << "the stored setting is on by default";
    ASSERT_EQ(ui.Press(*on), UiSystem::Result::Done);
    EXPECT_FALSE(GhostShown()) << "hidden in the same frame, while the world stands still";
    EXPECT_EQ(Prefs::GetInt(GhostVehicle::kSettingKey, -1), 0);
    play.engine().Frame(LevelPlay::kFrameSeconds);
    EXPECT_FALSE(GhostShown());
    ASSERT_TRUE(off->activeInHierarchy());

    ASSERT_EQ(ui.Press(*off), UiSystem::Result::Done);
    play.engine().Frame(LevelPlay::kFrameSeconds);
    EXPECT_TRUE(GhostShown());
    EXPECT_EQ(Prefs::GetInt(GhostVehicle::kSettingKey, -1), 1);
}

}  // namespace
}  // namespace lockhaul
