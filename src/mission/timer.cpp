#include "mission/timer.hpp"

#include <cmath>
#include <cstdlib>

#include "core/service_call.hpp"
#include "mission/gameplay_scene_handler.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "platform/ui/text.hpp"

namespace lockhaul {
namespace {

// A duration field written with at least two digits; a negative field keeps its sign in front.
std::string TwoDigits(long long value) {
    const long long magnitude = std::llabs(value);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 2) {
        digits.insert(0, 2 - digits.size(), '0');
    }
    return value < 0 ? "-" + digits : digits;
}

}  // namespace

void Timer::Awake() {
    Instance = this;
}

void Timer::Start() {
    if (HurryText) {
        HurryText->SetActive(false);
    }
    StopTimer();
    // The hint is held back for the first seconds of the scene.
    isHurry = true;
    Invoke("InitHurry", kHurryHoldBackSeconds);
}

void Timer::Update() {
    ShowText();
}

void Timer::ShowText() {
    const std::string text = GetTImeValueFormated();
    if (TimerText) {
        TimerText->SetText(text);
    }
}

std::string Timer::FormatRemaining(float sixtieths) {
    // The remaining sixtieths are read as seconds and split like a duration, to the nearest
    // millisecond: its "hours" are our minutes and its "minutes" our seconds. Fields truncate
    // toward zero, as a duration's components do.
    const long long milliseconds = std::llround(static_cast<double>(sixtieths) * 1000.0);
    const long long minutes = (milliseconds / 3600000) % 24;
    const long long seconds = (milliseconds / 60000) % 60;
    return TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

std::string Timer::GetTImeValueFormated() {
    const std::string text = FormatRemaining(CurrentTime);
    if (CurrentTime > kHurryLower && CurrentTime <= kHurryUpper && !isHurry) {
        isHurry = true;
        if (HurryText) {
            HurryText->SetActive(true);
        }
        Invoke("HideHurry", kHurrySeconds);
    } else if (CurrentTime > kHurryUpper && isHurry) {
        HideHurry();
    }
    return text;
}

void Timer::StartTimer(float startTime) {
    if (isRunning) {
        CancelInvoke("TimerTickMS");
    }
    InvokeRepeating("TimerTickMS", TickPeriodSeconds(), TickPeriodSeconds());
    isRunning = true;
    CurrentTime = startTime;
    ShowText();
}

void Timer::PauseTimer() {
    if (isRunning) {
        isRunning = false;
        CancelInvoke("TimerTickMS");
    }
}

void Timer::StopTimer() {
    PauseTimer();
}

void Timer::ResumeTimer() {
    if (!isRunning) {
        InvokeRepeating("TimerTickMS", TickPeriodSeconds(), TickPeriodSeconds());
        isRunning = true;
    }
}

void Timer::TimerTickMS() {
    CurrentTime -= Interval;
    TimeOver();
}

void Timer::TimeOver() {
    if (CurrentTime > 0) {
        return;
    }
    Log::Info(kTimeUpLine);
    CancelInvoke("TimerTickMS");
    // isRunning stays set: the outcome controller's TimesUp pauses the timer, which clears it.
    ServiceCall::Run(*this, GameplaySceneHandler::Instance, "TimesUp",
                     [](GameplaySceneHandler& handler) { handler.TimesUp(); });
}

void Timer::InitHurry() {
    isHurry = false;
}

void Timer::HideHurry() {
    if (HurryText) {
        HurryText->SetActive(false);
    }
    isHurry = false;
}

void Timer::ResetTimer() {
    CurrentTime = MaxTime;
}

LOCKHAUL_COMPONENT(
    Timer, field("TimerText", &Timer::TimerText), field("HurryText", &Timer::HurryText),
    field("MaxTime", &Timer::MaxTime), field("CurrentTime", &Timer::CurrentTime),
    field("Interval", &Timer::Interval), field("isHurry", &Timer::isHurry),
    field("isRunning", &Timer::isRunning), operation("StartTimer", &Timer::StartTimer),
    operation("PauseTimer", &Timer::PauseTimer), operation("StopTimer", &Timer::StopTimer),
    operation("ResumeTimer", &Timer::ResumeTimer), operation("TimerTickMS", &Timer::TimerTickMS),
    operation("TimeOver", &Timer::TimeOver), operation("InitHurry", &Timer::InitHurry),
    operation("HideHurry", &Timer::HideHurry),
    operation("GetTImeValueFormated", &Timer::GetTImeValueFormated),
    operation("ResetTimer", &Timer::ResetTimer), instance(&Timer::Instance));

}  // namespace lockhaul
