// Cost of a frame of the county: the whole template (about 1,700 static pieces, 1,400 of them
// colliders) with its traffic at a busy density, headless. "Frame" is a whole engine frame of
// 1/60 s (most frames run one fixed step, some none); "FixedStep" runs exactly one physics step
// plus the traffic's FixedUpdate, the part that grows with the number of cars and walkers. The
// county's load (building the template) is timed on its own.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "world/traffic_spawner.hpp"

namespace lockhaul {
namespace {

constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kWarmFrames = 120;

GameObject* LoadCounty(Engine& engine, int cars, int walkers) {
    std::string error;
    auto prefab = Assets::Load<Prefab>("county", error);
    if (!prefab) {
        return nullptr;
    }
    GameObject* county = engine.Instantiate(*prefab);
    auto* spawner = county->GetComponentInChildren<TrafficSpawner>();
    spawner->cars = cars;
    spawner->pedestrians = walkers;
    engine.Frame(kFrameSeconds);
    spawner->Spawn();
    for (int i = 0; i < kWarmFrames; ++i) {
        engine.Frame(kFrameSeconds);
    }
    return county;
}

void CountyFrame(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    const int cars = static_cast<int>(state.range(0));
    const int walkers = static_cast<int>(state.range(1));
    if (!LoadCounty(engine, cars, walkers)) {
        state.SkipWithError("county template did not load");
        return;
    }
    for (auto _ : state) {
        engine.Frame(kFrameSeconds);
    }
    state.counters["cars"] = cars;
    state.counters["walkers"] = walkers;
}
BENCHMARK(CountyFrame)->Args({0, 0})->Args({12, 16})->Args({40, 60})->Unit(benchmark::kMicrosecond);

void CountyFixedStep(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine(Engine::Options{1.0 / 3, 0.02, true});
    if (!LoadCounty(engine, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) {
        state.SkipWithError("county template did not load");
        return;
    }
    for (auto _ : state) {
        engine.Frame(0.02);  // exactly one fixed step per frame
    }
}
BENCHMARK(CountyFixedStep)->Args({0, 0})->Args({40, 60})->Unit(benchmark::kMicrosecond);

void CountyLoad(benchmark::State& state) {
    Log::SetEcho(false);
    std::string error;
    auto prefab = Assets::Load<Prefab>("county", error);
    for (auto _ : state) {
        Engine engine;
        benchmark::DoNotOptimize(engine.Instantiate(*prefab));
        engine.Frame(kFrameSeconds);
    }
}
BENCHMARK(CountyLoad)->Unit(benchmark::kMillisecond);

// The share of CountyLoad spent parsing the template's kept text, which each build does anew.
void CountyTemplateParse(benchmark::State& state) {
    Log::SetEcho(false);
    std::string error;
    auto prefab = Assets::Load<Prefab>("county", error);
    for (auto _ : state) {
        benchmark::DoNotOptimize(prefab->File(error));
    }
}
BENCHMARK(CountyTemplateParse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lockhaul
