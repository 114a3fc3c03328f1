// How the cost of a level-15 gameplay frame grows with the traffic: the level's own
// TrafficSpawner is told how many cars and walkers to put on the county's routes (it shares
// them out over the lanes and walkways by length, fewer where a route has no room) and
// respawns. Run pinned to one core:
//
//   taskset -c 2 build/lockhaul_bench --benchmark_filter='Level15Traffic'
//
// Level15Traffic/cars/walkers: each run plays one level, in rounds that alternate the asked
// traffic with none at all, so that both are measured on the same stretch of the drive.
// Counters, medians over the rounds: frame_us and physics_us (the physics world's step, per
// frame) with the asked traffic, base_us without any, extra_us = the asked round's frame less
// the round without before it; per_unit_us = extra_us per car or walker spawned (for a row of
// both, the mean); cars and walkers actually spawned; rounds counted (those before the level
// ended, if it did).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "level15_play.hpp"
#include "median.hpp"
#include "platform/engine/engine.hpp"
#include "world/traffic_spawner.hpp"

namespace lockhaul {
namespace {

using Clock = std::chrono::steady_clock;

// Bounded so that the truck is still on its way at the end: in a longer run the autopilot meets
// a car at some point of the drive with 40 or more on the roads and the level fails.
constexpr int kRounds = 5;
// Frames after a respawn before measuring: the new bodies are in the physics world and moving.
constexpr int kSettleFrames = 30;
constexpr int kMeasuredFrames = 90;

// One round's figures, microseconds per frame.
struct Round {
    double frame = 0;
    double physics = 0;
};

// Respawns `cars` and `walkers`, lets them settle, and times the frames that follow.
Round PlayWith(Level15Play& level, TrafficSpawner& spawner, int cars, int walkers) {
    spawner.cars = cars;
    spawner.pedestrians = walkers;
    spawner.Spawn();
    level.Play(kSettleFrames);
    const double physicsBefore = level.steps().seconds;
    const Clock::time_point began = Clock::now();
    level.Play(kMeasuredFrames);
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    return {1e6 * seconds / kMeasuredFrames,
            1e6 * (level.steps().seconds - physicsBefore) / kMeasuredFrames};
}

void Level15Traffic(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    const int walkers = static_cast<int>(state.range(1));
    Level15Play level;
    if (const std::string error = level.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<TrafficSpawner*> spawners =
        level.engine().FindObjectsOfType<TrafficSpawner>();
    if (spawners.empty()) {
        state.SkipWithError("level 15 has no TrafficSpawner");
        return;
    }
    TrafficSpawner& spawner = *spawners.front();
    // One pair of rounds untimed first: the first respawns of a run build what later ones reuse.
    PlayWith(level, spawner, 0, 0);
    PlayWith(level, spawner, cars, walkers);
    std::vector<double> frames, physics, bases, extras;
    for (auto _ : state) {
        const Round base = PlayWith(level, spawner, 0, 0);
        const Round asked = PlayWith(level, spawner, cars, walkers);
        state.SetIterationTime(asked.frame * 1e-6);
        // A result screen plays a different frame: such rounds are left out.
        if (level.Ended()) {
            continue;
        }
        frames.push_back(asked.frame);
        physics.push_back(asked.physics);
        bases.push_back(base.frame);
        extras.push_back(asked.frame - base.frame);
    }
    const int spawned = spawner.spawnedCars() + spawner.spawnedPedestrians();
    state.counters["frame_us"] = Median(frames);
    state.counters["physics_us"] = Median(physics);
    state.counters["base_us"] = Median(bases);
    state.counters["cars"] = spawner.spawnedCars();
    state.counters["walkers"] = spawner.spawnedPedestrians();
    state.counters["extra_us"] = Median(extras);
    state.counters["per_unit_us"] = spawned > 0 ? Median(extras) / spawned : 0;
    state.counters["rounds"] = static_cast<double>(frames.size());
    level.Report(state);
}
BENCHMARK(Level15Traffic)
    ->ArgNames({"cars", "walkers"})
    ->Args({0, 0})
    ->Args({12, 0})
    ->Args({40, 0})
    ->Args({100, 0})
    ->Args({0, 12})
    ->Args({0, 40})
    ->Args({0, 100})
    ->Args({12, 12})
    ->Args({40, 40})
    ->Args({100, 100})
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lockhaul
