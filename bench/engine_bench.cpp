// Costs of the engine's per-frame work: an empty frame, a frame of 1,000 updating objects,
// pending named calls, and a tag lookup that must not grow with the scene.
#include <benchmark/benchmark.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"

namespace lockhaul {

// Does next to nothing in Update and Fire, so that the timings show the engine's cost of reaching
// them.
class BenchSpinner : public Component {
public:
    float angle = 0;
    void Update() override { angle += Time::deltaTime(); }
    void Fire() { ++fired; }
    int fired = 0;
};

// The name given here is the one that the Invoke calls below pass.
LOCKHAUL_COMPONENT(BenchSpinner, operation("Fire", &BenchSpinner::Fire));

namespace {

void BM_EmptySceneFrame(benchmark::State& state) {
    Engine engine;
    for (auto _ : state) {
        engine.Frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_EmptySceneFrame);

void BM_FrameWithUpdatingObjects(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < state.range(0); ++i) {
        engine.CreateObject("Spinner")->AddComponent<BenchSpinner>();
    }
    // An untimed first frame keeps one-off work for the new components out of the loop.
    engine.Frame(1.0 / 60.0);
    for (auto _ : state) {
        engine.Frame(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithUpdatingObjects)->Arg(1000);

void BM_FrameWithPendingNamedCalls(benchmark::State& state) {
    Engine engine;
    auto* spinner = engine.CreateObject("Caller")->AddComponent<BenchSpinner>();
    // The delays run from 1,000,000 to 1,009,999 s, whole numbers that a float holds exactly, so
    // they all stay distinct.
    for (int i = 0; i < state.range(0); ++i) {
        // Far enough ahead that none comes due while measuring.
        spinner->Invoke("Fire", 1e6f + static_cast<float>(i));
    }
    for (auto _ : state) {
        engine.Frame(1.0 / 60.0);
    }
    state.counters["pending"] = static_cast<double>(engine.invokes().size());
}
BENCHMARK(BM_FrameWithPendingNamedCalls)->Arg(10000);

void BM_ScheduleAndRunNamedCalls(benchmark::State& state) {
    Engine engine;
    auto* spinner = engine.CreateObject("Caller")->AddComponent<BenchSpinner>();
    for (auto _ : state) {
        // Scheduling is timed together with the frame that follows. The count must match the 10000
        // in SetItemsProcessed, or the rate per call is wrong.
        for (int i = 0; i < 10000; ++i) {
            spinner->Invoke("Fire", 0.0f);
        }
        engine.Frame(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ScheduleAndRunNamedCalls);

// With 10000 objects, 0 to 4999 are inactive, so the first active "Prop" is number 5000, and the
// other tag sits on the very last object. A lookup that scanned the scene would take about a
// hundred times longer than with 100.
void BM_FindWithTag(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        GameObject* object = engine.CreateObject("Object" + std::to_string(i));
        object->SetTag(i % 10 == 0 ? "Prop" : "Untagged");
        if (i < count / 2) {
            object->SetActive(false);  // the first active one is far down the creation order
        }
    }
    engine.CreateObject("Target")->SetTag("CarArrowTarget");
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.FindWithTag("CarArrowTarget"));
        benchmark::DoNotOptimize(engine.FindWithTag("Prop"));
    }
}
BENCHMARK(BM_FindWithTag)->Arg(100)->Arg(10000);

}  // namespace
}  // namespace lockhaul
