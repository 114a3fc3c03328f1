// A steady gameplay frame allocates nothing: level 15, the busiest level, on the shipped Gameplay
// scene headless, past its objective screen, with the mission autopilot driving the player's truck
// through the traffic, runs 600 frames with every heap allocation counted. Any allocation fails the
// test with the call stack of each site.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driving/mission_autopilot.hpp"
#include "mission/game_manager.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/store/prefs.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle_settings.hpp"
#include "steady_frame/allocation_counter.hpp"

namespace lockhaul {
namespace {

constexpr int kLevelIndex = 14;  // level 15
constexpr double kFrameSeconds = 1.0 / 60;
// The objective screen lets the truck settle; the warm-up drives until the traffic has spawned
// and every list the frame keeps has grown to its working size.
constexpr int kObjectiveFrames = 60;
constexpr int kWarmFrames = 300;
constexpr int kCountedFrames = 600;

class SteadyFrameAllocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Prefs::OpenInMemory();
        Prefs::SetInt("SelectedLevel", kLevelIndex);
        VehicleSettings::Global() = VehicleSettings{};
        PlayerDriveInput::HoldDriverInput(0, 0);
        previousRoot_ = Assets::Root();
        Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
        Assets::ClearCache();
    }
    void TearDown() override {
        Assets::SetRoot(previousRoot_);
        Assets::ClearCache();
        Log::SetEcho(true);
    }
    void Play(Engine& engine, int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.Frame(kFrameSeconds);
        }
    }

    std::filesystem::path previousRoot_;
};

TEST_F(SteadyFrameAllocationTest, Level15DrivenThroughTrafficAllocatesNothing) {
    if (!testing::AllocationCounter::available()) {
        GTEST_SKIP() << "the sanitizers own malloc in this build, so allocations cannot be counted";
    }
    Engine engine;
    engine.Subsystem<PhysicsWorld>();
    ASSERT_TRUE(engine.LoadScene("Gameplay"));
    Play(engine, kObjectiveFrames);
    GameManager* manager = GameManager::Instance.Get();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->hasSelectedLevel());
    ASSERT_EQ(manager->levelNo, kLevelIndex);
    const Ref<GameObject> player(engine.FindWithTag("Player"));
    ASSERT_TRUE(player);
    manager->RemoveObjective();
    player->AddComponent<MissionAutopilot>();
    Play(engine, kWarmFrames);
    ASSERT_TRUE(player) << "the truck went away while warming up";
    const Ref<GameObject> complete(engine.FindByPath("Canvas/GameCompleteScreen"));
    const Ref<GameObject> fail(engine.FindByPath("Canvas/GameFailScreen"));
    const Ref<GameObject> timeUp(engine.FindByPath("Canvas/TimeUpScreen"));
    auto ended = [&] {
        for (const Ref<GameObject>* screen : {&complete, &fail, &timeUp}) {
            if (*screen && (*screen)->activeSelf()) {
                return true;
            }
        }
        return false;
    };
    ASSERT_FALSE(ended()) << "level 15 ended while warming up";
    const Vec3 start = player->transform().position();
    Log::TakeRecorded();

    testing::AllocationCounter counter;
    counter.Start();
    Play(engine, kCountedFrames);
    counter.Stop();

    // The frames counted must be the play the test means: the truck on its way, no result yet.
    ASSERT_TRUE(player);
    EXPECT_GT(glm::length(player->transform().position() - start), 20.0f)
        << "the autopilot did not drive";
    EXPECT_FALSE(ended()) << "level 15 ended while counting";
    EXPECT_EQ(counter.count(), 0) << counter.count() << " heap allocation(s) in " << kCountedFrames
                                  << " frames at " << counter.sites() << " site(s):\n"
                                  << counter.Describe();
}

}  // namespace
}  // namespace lockhaul
