#pragma once

#include <cstdint>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
enum class RunOutcome : std::uint8_t;

/// The gameplay scene's outcome controller and pause menu. The parking zone, the cargo counter
/// and the timer report to it; it shows the matching result screen, stops the countdown, records
/// progress on completion and asks the ad policy for the ad of the moment. Play goes on behind a
/// result screen, but the first outcome is final: a crate falling after the win, or the zone
/// filling after the time ran out, changes nothing. The pause menu stands the world still.
class GameplaySceneHandler : public Component {
public:
    static inline Ref<GameplaySceneHandler> Instance;

    Ref<GameObject> gameCompleteScreen;
    Ref<GameObject> gameFailScreen;
    Ref<GameObject> gamePauseScreen;
    Ref<GameObject> timeUpScreen;

    /// The level index chosen after the last level: 0 to kRandomLevelCount - 1.
    static constexpr int kRandomLevelCount = 10;

    void Start() override;

    void GameCompleted();
    void GameFailed();
    void TimesUp();
    void PauseButtonPressed();
    void ResumeButtonPressed();
    void HomeButtonPressed();
    void RestartButtonPressed();
    void NextButtonPressed();

    /// Adds one unlocked level while fewer than "TotalLevels" are unlocked.
    static void UnlockOneMoreLevel();
    /// The level index that follows "SelectedLevel": the next one, or a random one of the first
    /// ten after the last level.
    static int NextLevelIndex();

    /// The stars a win now would earn: from the time left of the level's limit and the cargo
    /// pieces lost so far. The result screen shows them; a win keeps them as the level's best.
    static int StarsOfThisWin();

    /// Whether a result (win, failure or time up) has been decided in this mission.
    bool outcomeDecided() const { return outcome_ != Outcome::Open; }
    /// Whether the pause menu holds the world still.
    bool paused() const { return paused_; }

private:
    enum class Outcome { Open, Won, Lost };

    void ShowFailure(const Ref<GameObject>& screen, RunOutcome outcome);
    /// Keeps the stars of this win for the selected level.
    static void RecordStars();
    /// Gives back the time scale the pause menu found, when it is open.
    void EndPause();

    Outcome outcome_ = Outcome::Open;
    bool paused_ = false;
    float timeScaleBeforePause_ = 1;
};

}  // namespace lockhaul
