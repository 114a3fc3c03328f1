#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/engine_subsystem.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace lockhaul {

class GameObject;
class PhysicsWorld;

/// Marks the start of the physics world's fixed step: subsystems step in the order they were
/// made, and this one is made just before the physics world.
class PhysicsStepStart : public EngineSubsystem {
public:
    void FixedStep(float) override { at = std::chrono::steady_clock::now(); }
    std::chrono::steady_clock::time_point at;
};

/// Made just after the physics world: adds up the time since PhysicsStepStart's mark.
class PhysicsStepEnd : public EngineSubsystem {
public:
    void FixedStep(float) override;
    const PhysicsStepStart* start = nullptr;
    double seconds = 0;
    long long steps = 0;
};

/// Level 15 of the shipped Gameplay scene, the busiest level, played by the mission autopilot on
/// a headless engine with the countdown running.
class Level15Play {
public:
    static constexpr double kFrameSeconds = 1.0 / 60;

    Level15Play();
    ~Level15Play();
    Level15Play(const Level15Play&) = delete;
    Level15Play& operator=(const Level15Play&) = delete;

    /// Loads the level, closes its objective, puts the autopilot on the player's vehicle and
    /// drives a while. Returns what went wrong, or an empty text when the level is under way.
    std::string Start();

    void Play(int frames);

    Engine& engine() { return engine_; }
    PhysicsWorld& physics();
    const PhysicsStepEnd& steps() const { return *end_; }
    /// The player's vehicle object; null once it went away.
    GameObject* player() const { return player_.Get(); }

    /// Whether a result screen shows.
    bool Ended() const;

    /// Counters shared by the benchmarks: how far the truck got since Start, whether the level
    /// ended meanwhile, and the error lines logged.
    void Report(benchmark::State& state);

private:
    std::filesystem::path previousRoot_;
    Engine engine_;
    PhysicsStepStart* start_ = nullptr;
    PhysicsStepEnd* end_ = nullptr;
    Ref<GameObject> player_;
    Ref<GameObject> complete_;
    Ref<GameObject> fail_;
    Ref<GameObject> timeUp_;
    Vec3 startPosition_{0, 0, 0};
};

}  // namespace lockhaul
