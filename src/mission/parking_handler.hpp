#pragma once

#include "platform/engine/component.hpp"

namespace lockhaul {

/// The goal of a level: a zone with a trigger volume. While something stays inside, the shared
/// parking indicator fills over five seconds; when it is full the zone marker is switched off and
/// the completion is reported two seconds later. Any body entering restarts the fill; any body
/// leaving cancels it.
class ParkingHandler : public Component {
public:
    float value = 0;
    bool TimeStarted = false;
    float TimeValue = 0;  // game seconds since the fill started
    float maxValue = 1;

    static constexpr float kFillPerSecond = 0.2f;
    static constexpr float kCompletionDelaySeconds = 2;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void Update() override;

    void ParkingCheck();
    void LevelCompleted();

private:
    static void ShowIndicator(bool shown);
};

}  // namespace lockhaul
