// Our own CPU work for a drawn frame of level 15, the busiest level, headless: gathering what
// the cameras see (RenderList::Collect) through the static batcher, while the mission autopilot
// drives the player's truck through the traffic. No graphics call is made, so this is the part
// of the window's frame thread that is ours before the GL driver's. Run pinned to one core:
//
//   taskset -c 14 build/lockhaul_bench --benchmark_filter='Level15Collect'
//
// Each iteration plays one 1/60 s frame untimed, then times one Collect at the quality level
// given (1 "Low", 3 "High", which adds the shadow casters) for a 1280x720 window. Counters:
// renderers (active mesh renderers), merged (drawn through chunks), draws (of all views and
// the shadow pass).
#include <benchmark/benchmark.h>

#include <chrono>

#include "level15_play.hpp"
#include "platform/engine/application.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_list.hpp"
#include "platform/render/render_quality.hpp"
#include "platform/render/static_batcher.hpp"

namespace lockhaul {
namespace {

// Frames played before timing: the traffic has spawned and the still parts have merged.
constexpr int kWarmFrames = 240;
constexpr int kIterations = 600;

void BM_Level15Collect(benchmark::State& state) {
    Level15Play play;
    if (const std::string error = play.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto& levels = Application::QualityLevels();
    const auto level = static_cast<size_t>(state.range(0));
    if (level >= levels.size()) {
        state.SkipWithError("no such quality level");
        return;
    }
    const RenderQuality quality = RenderQuality::For(levels[level], 1280, 720);
    StaticBatcher batcher;
    FrameView frame;
    for (int i = 0; i < kWarmFrames; ++i) {
        play.Play(1);
        frame = RenderList::Collect(play.engine(), quality, &batcher);
    }
    for (auto _ : state) {
        play.Play(1);
        const auto start = std::chrono::steady_clock::now();
        frame = RenderList::Collect(play.engine(), quality, &batcher);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    size_t draws = frame.shadow.casters.size();
    for (const CameraView& view : frame.cameras) {
        draws += view.opaque.size() + view.transparent.size();
    }
    state.counters["renderers"] =
        static_cast<double>(play.engine().FindObjectsOfType<MeshRenderer>().size());
    state.counters["merged"] = batcher.mergedCount();
    state.counters["draws"] = static_cast<double>(draws);
    play.Report(state);
}
BENCHMARK(BM_Level15Collect)
    ->Arg(1)
    ->Arg(3)
    ->UseManualTime()
    ->Iterations(kIterations)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lockhaul
