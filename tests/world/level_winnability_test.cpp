#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driving/mission_autopilot.hpp"
#include "mission/game_manager.hpp"
#include "mission/inactive_on_collision_with_ground.hpp"
#include "mission/timer.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle_settings.hpp"
#include "support/case_names.hpp"

namespace lockhaul {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// Frames shown before the objective is closed: the truck settles on its wheels meanwhile.
constexpr int kObjectiveFrames = 60;

struct Outcome {
    bool completed = false;
    bool failed = false;
    bool timeUp = false;
    float levelTime = 0;  // sixtieths
    float timeLeft = 0;   // sixtieths, as the timer showed it at completion
    int piecesLost = 0;
    int pieces = 0;
    int allowance = 0;
    std::string vehicle;
};

// One level of the shipped Gameplay scene, played by the mission autopilot on the headless
// engine from the closed objective screen until a result screen shows or the time runs out.
class LevelWinnabilityTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Prefs::OpenInMemory();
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

    Outcome Play(int index) {
        Outcome out;
        Prefs::SetInt("SelectedLevel", index);
        Engine engine;
        EXPECT_TRUE(engine.LoadScene("Gameplay"));
        for (int i = 0; i < kObjectiveFrames; ++i) {
            engine.Frame(kFrame);
        }
        GameManager* manager = GameManager::Instance.Get();
        GameObject* truck = engine.FindWithTag("Player");
        GameObject* complete = engine.FindByPath("Canvas/GameCompleteScreen");
        GameObject* fail = engine.FindByPath("Canvas/GameFailScreen");
        GameObject* timeUp = engine.FindByPath("Canvas/TimeUpScreen");
        if (!manager || !truck || !complete || !fail || !timeUp || !Timer::Instance) {
            ADD_FAILURE()
                << "the Gameplay scene lacks its manager, level vehicle or result screens";
            return out;
        }
        out.levelTime = manager->selectedLevelInfo.levelTime;
        // The vehicle the level names is the one shown, and the one driven.
        EXPECT_EQ(truck, manager->selectedLevelInfo.levelVehicle.Get());
        out.vehicle = truck->name();
        manager->RemoveObjective();
        truck->AddComponent<MissionAutopilot>();
        const int limit = static_cast<int>(out.levelTime) + 120;
        for (int frame = 0; frame < limit; ++frame) {
            engine.Frame(kFrame);
            if (complete->activeSelf() || fail->activeSelf() || timeUp->activeSelf()) {
                break;
            }
        }
        out.completed = complete->activeSelf();
        out.failed = fail->activeSelf();
        out.timeUp = timeUp->activeSelf();
        out.timeLeft = Timer::Instance->CurrentTime;
        for (InactiveOnCollisionWithGround* piece : FindAllPieces(engine)) {
            ++out.pieces;
            if (!piece->gameObject().activeSelf()) {
                ++out.piecesLost;
            }
        }
        return out;
    }

    static std::vector<InactiveOnCollisionWithGround*> FindAllPieces(Engine& engine) {
        std::vector<InactiveOnCollisionWithGround*> pieces;
        for (GameObject* root : engine.Roots()) {
            for (auto* piece : root->GetComponentsInChildren<InactiveOnCollisionWithGround>(true)) {
                pieces.push_back(piece);
            }
        }
        return pieces;
    }

private:
    std::filesystem::path previousRoot_;
};

// Cargo allowances of the level table, by level index.
constexpr int kAllowance[15] = {0, 0, 2, 0, 2, 0, 1, 0, 2, 1, 1, 1, 1, 1, 0};

TEST_P(LevelWinnabilityTest, TheAutopilotWinsWithAFifthOfTheTimeLeftAndTheCargoAllowed) {
    const int index = GetParam();
    const Outcome out = Play(index);
    std::printf(
        "[ level %2d ] %s, %s, time left %.0f of %.0f sixtieths (%.0f%%), crates lost %d of %d\n",
        index + 1, out.vehicle.c_str(), out.completed ? "won" : (out.failed ? "failed" : "not won"),
        out.timeLeft, out.levelTime, out.levelTime > 0 ? 100.0 * out.timeLeft / out.levelTime : 0.0,
        out.piecesLost, out.pieces);
    EXPECT_TRUE(out.completed) << "the complete screen never showed";
    EXPECT_FALSE(out.failed) << "the cargo allowance was used up";
    EXPECT_FALSE(out.timeUp);
    EXPECT_GT(out.levelTime, 0);
    EXPECT_GE(out.timeLeft, 0.2f * out.levelTime) << "less than a fifth of the time left";
    EXPECT_LE(out.piecesLost, kAllowance[index]);
}

INSTANTIATE_TEST_SUITE_P(LevelWinnability, LevelWinnabilityTest, ::testing::Range(0, 15),
                         testing::IntCaseName);

}  // namespace
}  // namespace lockhaul
