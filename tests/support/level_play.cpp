/*
 * Plays a level of the Gameplay scene frame by frame and reads off how it ended. Start loads the
 * scene, lets the objective show, finds the objects the other methods rely on and closes the
 * objective. PlayToResult then steps the engine until a result screen is active, and Result
 * collects the state of screens, timer and cargo. The flag `ok_` guards the playing and reading:
 * after a failed start they do nothing or return defaults. LevelPlayTest sets up and puts back the
 * global state around this.
 */
#include "support/level_play.hpp"

#include "mission/game_manager.hpp"
#include "mission/inactive_on_collision_with_ground.hpp"
#include "mission/level_fail_on_empty_trailer.hpp"
#include "mission/timer.hpp"
#include "platform/engine/asset.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "platform/vehicle/player_drive_input.hpp"
#include "platform/vehicle/vehicle_settings.hpp"

namespace lockhaul::testing {
namespace {

// Frames the objective shows before it is closed.
constexpr int kObjectiveFrames = 60;
// Frames run past the time limit, for the time-up screen to come up.
constexpr int kFramesPastLimit = 120;

}  // namespace

LevelPlay::LevelPlay(int index) : index_(index) {
    // Stored before the engine starts, as level selection leaves it.
    Prefs::SetInt("SelectedLevel", index);
    engine_ = std::make_unique<Engine>();
    Start();
}

void LevelPlay::Restart() {
    Prefs::SetInt("SelectedLevel", index_);
    Start();
}

void LevelPlay::Start() {
    // Reset first, so that a restart which fails does not pass for the earlier, working start.
    ok_ = false;
    allowance_ = 0;
    EXPECT_TRUE(engine_->LoadScene("Gameplay"));
    for (int i = 0; i < kObjectiveFrames; ++i) {
        engine_->Frame(kFrameSeconds);
    }
    // Looked up again on each start, because Restart loads the scene anew; references a test took
    // before a restart must not be used after it.
    manager_ = GameManager::Instance.Get();
    vehicle_ = engine_->FindWithTag("Player");
    complete_ = engine_->FindByPath("Canvas/GameCompleteScreen");
    fail_ = engine_->FindByPath("Canvas/GameFailScreen");
    timeUp_ = engine_->FindByPath("Canvas/TimeUpScreen");
    ok_ = manager_ && vehicle_ && complete_ && fail_ && timeUp_ && Timer::Instance;
    if (!ok_) {
        ADD_FAILURE() << "the Gameplay scene lacks its manager, level vehicle or result screens";
        return;
    }
    // Read before play begins, so that it holds the starting allowance. A level without cargo
    // keeps the 0 set above.
    if (auto* cargo = engine_->FindObjectOfType<LevelFailOnEmptyTrailer>()) {
        allowance_ = cargo->TotalActiveObjects;
    }
    manager_->RemoveObjective();
}

void LevelPlay::PlayToResult(const std::function<void(int frame)>& beforeFrame) {
    if (!ok_) {
        return;
    }
    // The level time is in sixtieths and a frame lasts a sixtieth of a second, so it counts frames
    // directly: 3600 gives a limit of 3720.
    const int limit = static_cast<int>(manager_->selectedLevelInfo.levelTime) + kFramesPastLimit;
    for (int frame = 0; frame < limit && !ResultShown(); ++frame) {
        beforeFrame(frame);
        engine_->Frame(kFrameSeconds);
    }
}

bool LevelPlay::ResultShown() const {
    return ok_ && (complete_->activeSelf() || fail_->activeSelf() || timeUp_->activeSelf());
}

LevelResult LevelPlay::Result() {
    LevelResult result;
    if (!ok_) {
        return result;
    }
    result.vehicle = vehicle_->name();
    result.completed = complete_->activeSelf();
    result.failed = fail_->activeSelf();
    result.timeUp = timeUp_->activeSelf();
    result.levelTime = manager_->selectedLevelInfo.levelTime;
    result.timeLeft = Timer::Instance ? Timer::Instance->CurrentTime : 0;
    result.allowance = allowance_;
    for (GameObject* root : engine_->Roots()) {
        // Hidden pieces must be among those found, since an inactive piece is what counts as lost.
        for (auto* piece : root->GetComponentsInChildren<InactiveOnCollisionWithGround>(true)) {
            ++result.pieces;
            result.piecesLost += piece->gameObject().activeSelf() ? 0 : 1;
        }
    }
    return result;
}

void ExpectWonWithAFifthOfTheTimeLeft(const LevelResult& result) {
    EXPECT_TRUE(result.completed) << "the complete screen never showed";
    EXPECT_FALSE(result.failed) << "the cargo allowance was used up";
    EXPECT_FALSE(result.timeUp);
    EXPECT_GT(result.levelTime, 0);
    // With a level time of 3600, at least 720 must be left.
    EXPECT_GE(result.timeLeft, 0.2f * result.levelTime) << "less than a fifth of the time left";
}

void LevelPlayTest::SetUp() {
    Log::SetEcho(false);
    Prefs::OpenInMemory();
    VehicleSettings::Global() = VehicleSettings{};
    PlayerDriveInput::HoldDriverInput(0, 0);
    // Kept before the root changes, for TearDown to put back. The cache is cleared after each
    // change of root, so that assets loaded from the other folder are not reused.
    previousRoot_ = Assets::Root();
    Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
    Assets::ClearCache();
}

void LevelPlayTest::TearDown() {
    PlayerDriveInput::HoldDriverInput(0, 0);
    Assets::SetRoot(previousRoot_);
    Assets::ClearCache();
    Log::SetEcho(true);
}

}  // namespace lockhaul::testing
