#pragma once

#include <coroutine>
#include <cstdint>
#include <utility>

namespace lockhaul {

/// Wait for the next frame (resumes in the routine phase of the following frame).
struct NextFrame {};
/// Wait for this many seconds of game time (stretches with the time scale).
struct Seconds {
    float seconds;
};
/// Wait for this many seconds of real time (ignores the time scale).
struct RealtimeSeconds {
    float seconds;
};

/// What a suspended routine is waiting for.
struct RoutineWait {
    enum class Kind { None, Frame, GameTime, RealTime } kind = Kind::None;
    long long frame = 0;  // resume once the frame count is past this
    double until = 0;     // resume once the clock has reached this
};

/// A routine: a C++20 coroutine that runs across frames, started with Component::StartRoutine.
///
///     Routine LoadingManager::LoadSceneAsync() {
///         while (!op->isDone) { ...; co_await NextFrame{}; }
///     }
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(Seconds wait);
        std::suspend_always await_transform(RealtimeSeconds wait);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    /// Gives up ownership of the coroutine frame (the engine's routine runner takes it).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

}  // namespace lockhaul
