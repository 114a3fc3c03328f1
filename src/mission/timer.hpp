#pragma once

#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class Text;

/// The mission countdown. The remaining time counts sixtieths of a second; a repeating tick of
/// `Interval` runs every `Interval` / 60 s of game time, so the time falls by 60 a second. It shows
/// the time as minutes and seconds, flashes a hurry hint shortly before the end and reports the end
/// of time to the outcome controller.
class Timer : public Component {
public:
    static inline Ref<Timer> Instance;

    Ref<Text> TimerText;
    Ref<GameObject> HurryText;  // optional
    float MaxTime = 0;
    float CurrentTime = 0;
    float Interval = 7;
    bool isHurry = false;
    bool isRunning = false;

    /// The hint shows while the remaining time is above this and at most kHurryUpper.
    static constexpr float kHurryLower = 650;
    static constexpr float kHurryUpper = 700;
    static constexpr float kHurrySeconds = 5;
    static constexpr float kHurryHoldBackSeconds = 5;
    static constexpr const char* kTimeUpLine = "Time's Up . . . . .. . . . .  .";

    void Awake() override;
    void Start() override;
    void Update() override;

    /// Starts a countdown from `startTime` sixtieths of a second; the first tick comes one tick
    /// period later.
    void StartTimer(float startTime);
    /// Stops the countdown, keeping the remaining time; nothing when already stopped.
    void PauseTimer();
    /// The same as PauseTimer.
    void StopTimer();
    /// Continues a stopped countdown from the kept time, the next tick a full period later.
    void ResumeTimer();
    void TimerTickMS();
    void TimeOver();
    void InitHurry();
    void HideHurry();
    /// "MM:SS" for the remaining time (minutes modulo 24), applying the hurry rule on the way.
    std::string GetTImeValueFormated();
    void ResetTimer();

    /// The display text for a remaining time, without the hurry rule: "{0:D2}:{1:D2}" of the
    /// whole minutes modulo 24 and the whole seconds modulo 60.
    static std::string FormatRemaining(float sixtieths);

private:
    float TickPeriodSeconds() const { return Interval / 60.0f; }
    void ShowText();
};

}  // namespace lockhaul
