// A steady gameplay frame with the ghost of the level's best run beside the truck allocates
// nothing either: level 15 driven by the mission autopilot once and won, which keeps that run as
// the best, then driven again with the ghost following it, every heap allocation counted.
#include <gtest/gtest.h>

#include "driving/mission_autopilot.hpp"
#include "mission/gameplay_scene_handler.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/input.hpp"
#include "replay/ghost_vehicle.hpp"
#include "replay/replay_store.hpp"
#include "steady_frame/allocation_counter.hpp"
#include "support/level_play.hpp"

namespace lockhaul::testing {
namespace {

constexpr int kLevel15 = 14;
// The best run is longer than the warm-up and the counted frames together, so the ghost drives
// all through the count.
constexpr int kBestRunFrames = 1000;
constexpr int kWarmFrames = 300;
constexpr int kCountedFrames = 600;

class GhostSteadyFrameTest : public LevelPlayTest {
protected:
    void SetUp() override {
        LevelPlayTest::SetUp();
        Input::Reset();
    }
    void TearDown() override {
        Input::Reset();
        LevelPlayTest::TearDown();
    }
    static void Play(Engine& engine, int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.Frame(LevelPlay::kFrameSeconds);
            Input::BeginFrame();
        }
    }
};

TEST_P(GhostSteadyFrameTest, DrivenBesideTheGhostAllocatesNothing) {
    if (!AllocationCounter::available()) {
        GTEST_SKIP() << "the sanitizers own malloc in this build, so allocations cannot be counted";
    }
    LevelPlay level(GetParam());
    ASSERT_TRUE(level.ok());
    level.vehicle().AddComponent<MissionAutopilot>();
    Play(level.engine(), kBestRunFrames);
    ASSERT_FALSE(level.ResultShown()) << "the level ended before its run was long enough";
    GameplaySceneHandler::Instance->GameCompleted();
    Play(level.engine(), 1);
    ASSERT_TRUE(ReplayStore::Has(GetParam(), ReplayStore::Kind::Best));

    level.Restart();
    ASSERT_TRUE(level.ok());
    const Ref<GameObject> player(&level.vehicle());
    player->AddComponent<MissionAutopilot>();
    Play(level.engine(), kWarmFrames);
    ASSERT_TRUE(GhostVehicle::Instance && GhostVehicle::Instance->model());
    ASSERT_TRUE(GhostVehicle::Instance->model()->activeInHierarchy());

    AllocationCounter counter;
    counter.Start();
    Play(level.engine(), kCountedFrames);
    counter.Stop();

    ASSERT_TRUE(player);
    EXPECT_TRUE(GhostVehicle::Instance->model()->activeInHierarchy())
        << "the ghost's track ended while counting";
    EXPECT_FALSE(level.ResultShown()) << "the level ended while counting";
    EXPECT_EQ(counter.count(), 0) << counter.count() << " heap allocation(s) in " << kCountedFrames
                                  << " frames at " << counter.sites() << " site(s):\n"
                                  << counter.Describe();
}

INSTANTIATE_TEST_SUITE_P(Level15, GhostSteadyFrameTest, ::testing::Values(kLevel15));

}  // namespace
}  // namespace lockhaul::testing
