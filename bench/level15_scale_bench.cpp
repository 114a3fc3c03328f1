// How the cost of a level-15 gameplay frame grows with the traffic: the level's own
// TrafficSpawner is told how many cars and walkers to put on the county's routes (it shares
// them out over the lanes and walkways by length, fewer where a route has no room) and
// respawns. Run pinned to one core:
//
//   taskset -c 2 build/lockhaul_bench --benchmark_filter='Level15Traffic'
//
// Level15Traffic/cars/walkers: each run plays one level, in rounds that alternate the asked
// traffic with none at all, so that both are measured on the same stretch of the drive.
// Counters: frame_us and physics_us (the physics world's step, per frame) with the asked
// traffic, base_us without any, cars and walkers actually spawned, extra_us = frame_us -
// base_us, and per_unit_us = extra_us per car or walker spawned (for a row of both, the mean).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "level15_play.hpp"
#include "platform/engine/engine.hpp"
#include "world/traffic_spawner.hpp"

namespace lockhaul {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
// Frames after a respawn before measuring: the new bodies are in the physics world and moving.
constexpr int kSettleFrames = 30;
constexpr int kMeasuredFrames = 90;

struct Measured {
    double frameSeconds = 0;
    double physicsSeconds = 0;
    int frames = 0;
};

// Respawns `cars` and `walkers`, lets them settle, and times the frames that follow.
void PlayWith(Level15Play& level, TrafficSpawner& spawner, int cars, int walkers, Measured& into) {
    spawner.cars = cars;
    spawner.pedestrians = walkers;
    spawner.Spawn();
    level.Play(kSettleFrames);
    const double physicsBefore = level.steps().seconds;
    const Clock::time_point began = Clock::now();
    level.Play(kMeasuredFrames);
    into.frameSeconds += std::chrono::duration<double>(Clock::now() - began).count();
    into.physicsSeconds += level.steps().seconds - physicsBefore;
    into.frames += kMeasuredFrames;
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
    Measured unused;
    PlayWith(level, spawner, 0, 0, unused);
    PlayWith(level, spawner, cars, walkers, unused);
    Measured asked, base;
    int spawned = 0;
    int spawnedCars = 0;
    int spawnedWalkers = 0;
    for (auto _ : state) {
        PlayWith(level, spawner, 0, 0, base);
        PlayWith(level, spawner, cars, walkers, asked);
        spawnedCars = spawner.spawnedCars();
        spawnedWalkers = spawner.spawnedPedestrians();
        spawned = spawnedCars + spawnedWalkers;
        state.SetIterationTime(asked.frameSeconds / asked.frames);
    }
    if (asked.frames == 0 || base.frames == 0) {
        return;
    }
    const double frame = 1e6 * asked.frameSeconds / asked.frames;
    const double without = 1e6 * base.frameSeconds / base.frames;
    state.counters["frame_us"] = frame;
    state.counters["physics_us"] = 1e6 * asked.physicsSeconds / asked.frames;
    state.counters["base_us"] = without;
    state.counters["cars"] = spawnedCars;
    state.counters["walkers"] = spawnedWalkers;
    state.counters["extra_us"] = frame - without;
    state.counters["per_unit_us"] = spawned > 0 ? (frame - without) / spawned : 0;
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
