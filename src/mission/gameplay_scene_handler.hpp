#pragma once

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;

/// The gameplay scene's outcome controller and pause menu. The parking zone, the cargo counter
/// and the timer report to it; it shows the matching result screen, stops the countdown, records
/// progress on completion and asks the ad policy for the ad of the moment. A result screen stops
/// only the countdown: play goes on behind it, so later reports still apply their effects.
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

private:
    void ShowFailure(const Ref<GameObject>& screen);
};

}  // namespace lockhaul
