// A steady gameplay frame allocates nothing: level 15, the busiest level, on the shipped Gameplay
// scene headless, past its objective screen, with the mission autopilot driving the player's truck
// through the traffic and a finger held on the throttle pedal, runs 600 frames with every heap
// allocation counted. Any allocation fails the test with the call stack of each site.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "driving/mission_autopilot.hpp"
#include "mission/game_manager.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/store/prefs.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_system.hpp"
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
        Input::Reset();
        Prefs::OpenInMemory();
        Prefs::SetInt("SelectedLevel", kLevelIndex);
        VehicleSettings::Global() = VehicleSettings{};
        PlayerDriveInput::HoldDriverInput(0, 0);
        previousRoot_ = Assets::Root();
        Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
        Assets::ClearCache();
    }
    void TearDown() override {
        Input::Reset();
        Assets::SetRoot(previousRoot_);
        Assets::ClearCache();
        Log::SetEcho(true);
    }
    void Play(Engine& engine, int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.Frame(kFrameSeconds);
            Input::BeginFrame();  // as the backends do after each frame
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
    ASSERT_TRUE(pedal && pedal->pressed()) << "the finger does not hold the pedal";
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
    EXPECT_TRUE(pedal && pedal->pressed()) << "the finger let go of the pedal";
    EXPECT_EQ(counter.count(), 0) << counter.count() << " heap allocation(s) in " << kCountedFrames
                                  << " frames at " << counter.sites() << " site(s):\n"
                                  << counter.Describe();
}

}  // namespace
}  // namespace lockhaul
