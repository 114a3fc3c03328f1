// A steady gameplay frame allocates nothing: level 15, the busiest level, on the shipped Gameplay
// scene headless, past its objective screen, with the mission autopilot driving the player's truck
// through the traffic and a finger held on the throttle pedal, runs 600 frames with every heap
// allocation counted; and again beside the ghost of the level's best run. Any allocation fails
// the test with the call stack of each site.
#include <gtest/gtest.h>

#include "driving/mission_autopilot.hpp"
#include "mission/gameplay_scene_handler.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/input.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_system.hpp"
#include "replay/ghost_vehicle.hpp"
#include "replay/replay_store.hpp"
#include "steady_frame/allocation_counter.hpp"
#include "support/level_play.hpp"

namespace lockhaul::testing {
namespace {

constexpr int kLevel15 = 14;
// The warm-up drives until the traffic has spawned and every list the frame keeps has grown to
// its working size.
constexpr int kWarmFrames = 300;
constexpr int kCountedFrames = 600;
// The best run the ghost drives is longer than the warm-up and the counted frames together.
constexpr int kBestRunFrames = 1000;

class SteadyFrameAllocationTest : public LevelPlayTest {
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
            Input::BeginFrame();  // as the backends do after each frame
        }
    }
};

TEST_P(SteadyFrameAllocationTest, DrivenThroughTrafficAllocatesNothing) {
    if (!AllocationCounter::available()) {
        GTEST_SKIP() << "the sanitizers own malloc in this build, so allocations cannot be counted";
    }
    LevelPlay level(GetParam());
    ASSERT_TRUE(level.ok());
    Engine& engine = level.engine();
    const Ref<GameObject> player(&level.vehicle());
    player->AddComponent<MissionAutopilot>();
    // The autopilot drives; the held pedal exercises the touch input all the same.
    GameObject* throttle = engine.FindObject("Throttle");
    ASSERT_NE(throttle, nullptr);
    const Ref<Selectable> pedal(throttle->GetComponent<Selectable>());
    ASSERT_TRUE(pedal);
    UiSystem::Current().Refresh();
    const UiElement* pedalElement = nullptr;
    for (const UiElement& element : UiSystem::Current().elements()) {
        pedalElement = element.object == throttle ? &element : pedalElement;
    }
    ASSERT_NE(pedalElement, nullptr) << "the throttle pedal is not drawn";
    const UiRect at = pedalElement->rect;
    Input::PointerDown(0, {at.x + at.width / 2, at.y + at.height / 2});
    Play(engine, kWarmFrames);
    ASSERT_TRUE(player) << "the truck went away while warming up";
    ASSERT_FALSE(level.ResultShown()) << "the level ended while warming up";
    ASSERT_TRUE(pedal && pedal->pressed()) << "the finger does not hold the pedal";
    const Vec3 start = player->transform().position();

    AllocationCounter counter;
    counter.Start();
    Play(engine, kCountedFrames);
    counter.Stop();

    // The frames counted must be the play the test means: the truck on its way, no result yet.
    ASSERT_TRUE(player);
    EXPECT_GT(glm::length(player->transform().position() - start), 20.0f)
        << "the autopilot did not drive";
    EXPECT_FALSE(level.ResultShown()) << "the level ended while counting";
    EXPECT_TRUE(pedal && pedal->pressed()) << "the finger let go of the pedal";
    EXPECT_EQ(counter.count(), 0) << counter.count() << " heap allocation(s) in " << kCountedFrames
                                  << " frames at " << counter.sites() << " site(s):\n"
                                  << counter.Describe();
}

// The same beside the ghost of the level's best run: a first run driven by the autopilot and
// won is kept as the best, and the second run has its ghost driving all through the count.
TEST_P(SteadyFrameAllocationTest, DrivenBesideTheGhostOfTheBestRunAllocatesNothing) {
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

INSTANTIATE_TEST_SUITE_P(Level15, SteadyFrameAllocationTest, ::testing::Values(kLevel15));

}  // namespace
}  // namespace lockhaul::testing
