#pragma once

#include <vector>

#include "mission/level_info.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class Text;
class Timer;

/// Sets up the gameplay scene for the chosen level: creates the level's content, places and shows
/// its vehicle and shows the objective with the countdown stopped. Closing the objective starts
/// the countdown from the level's time.
class GameManager : public Component {
public:
    static inline Ref<GameManager> Instance;

    std::vector<LevelInfo> levelsInfo;
    Ref<GameObject> ObjectiveScreen;
    Ref<Timer> timer;
    Ref<Text> timerText;
    Ref<Text> ObjectiveText;
    Ref<GameObject> parkingImage;  // carries the parking fill image
    LevelInfo selectedLevelInfo;
    int levelNo = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Bound to the objective screen's close button: starts the mission (in a replay the
    /// recording decides when, and the button does nothing).
    void RemoveObjective();
    /// Closes the objective and starts the countdown.
    void StartMission();

    /// Whether set-up found a record for `levelNo`.
    bool hasSelectedLevel() const { return hasSelectedLevel_; }

private:
    void InitLevel();
    void InitVehicle();
    void ShowObjective();
    bool hasSelectedLevel_ = false;
};

}  // namespace lockhaul
