#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"

namespace lockhaul {
class GameManager;
class GameObject;
}  // namespace lockhaul

namespace lockhaul::testing {

/// How a level's run came out, as its screens, its timer and its cargo showed it.
struct LevelResult {
    std::string vehicle;  // the name of the vehicle driven
    bool completed = false;
    bool failed = false;
    bool timeUp = false;
    float levelTime = 0;  // the limit, sixtieths
    float timeLeft = 0;   // sixtieths, as the timer showed when a result screen came up
    int pieces = 0;       // cargo pieces of the level
    int piecesLost = 0;   // of them, the ones hidden as lost
    int allowance = 0;    // losses the level absorbed at the start, 0 without cargo
};

/// One level of the shipped Gameplay scene, started as the game starts it: the level stored as
/// selected, the scene loaded, the objective shown for a second while the vehicle settles on its
/// wheels, then closed. A scene that lacks its manager, the level's vehicle, the timer or a
/// result screen is a test failure, and `ok()` is false.
class LevelPlay {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    /// Starts level `index` (0 for the first).
    explicit LevelPlay(int index);
    /// Starts the level again on the same engine, loading the Gameplay scene anew from its file.
    void Restart();

    bool ok() const { return ok_; }
    Engine& engine() { return *engine_; }
    GameManager& manager() { return *manager_; }
    /// The vehicle the player drives: the one tagged "Player".
    GameObject& vehicle() { return *vehicle_; }

    /// Runs frames until a result screen shows or the time limit and two seconds are past;
    /// `beforeFrame` runs before each frame with the frame's number from 0.
    void PlayToResult(const std::function<void(int frame)>& beforeFrame);
    /// Whether a result screen (complete, fail or time up) shows.
    bool ResultShown() const;
    /// The run as it stands.
    LevelResult Result();

private:
    void Start();

    int index_ = 0;
    std::unique_ptr<Engine> engine_;
    bool ok_ = false;
    GameManager* manager_ = nullptr;
    GameObject* vehicle_ = nullptr;
    GameObject* complete_ = nullptr;
    GameObject* fail_ = nullptr;
    GameObject* timeUp_ = nullptr;
    int allowance_ = 0;
};

/// Checks that `result` is a win with at least a fifth of the time left, the standard a level
/// is held to.
void ExpectWonWithAFifthOfTheTimeLeft(const LevelResult& result);

/// A test of whole levels: in-memory settings, the shipped assets, quiet logs, the vehicle
/// package's flags and the driver's held inputs cleared; the level index is the parameter.
class LevelPlayTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::filesystem::path previousRoot_;
};

}  // namespace lockhaul::testing
