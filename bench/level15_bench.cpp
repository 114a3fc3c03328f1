// Cost of a gameplay frame of level 15, the busiest level: the shipped Gameplay scene past its
// objective screen, the mission autopilot driving the player's vehicle through the traffic with
// the countdown running, headless. Run pinned to one core:
//
//   scripts/bench_level15.sh            (the ratios and the traffic table below)
//   taskset -c 2 build/lockhaul_bench --benchmark_filter='Level15Ratios'
//
// - Level15Ratios: the two figures to watch, from interleaved rounds of play in one level. In
//   each round every frame is timed, and after each frame that ran a fixed step the bare Bullet
//   floor (BulletFloor) takes the same step, timed apart. Counters: frame_us, step_us (the
//   physics world's fixed step), floor_us (the floor's step), and the medians over the rounds
//   of frame_per_floor and step_per_floor (with their lowest and highest round). The frame
//   figure is per 1/60 s frame, of which about five in six run a 1/50 s fixed step.
// - Level15Frame: a whole engine frame of 1/60 s. Its counters give the time spent in the physics
//   world's fixed step (per frame and as a share of the frame), read from two subsystems that
//   bracket the PhysicsWorld in the engine's step order. That step includes the raycast vehicle
//   and the contact events with the game's hooks they call.
// - Level15PhysicsStep: one physics world fixed step of that same play (manual time = the
//   bracketed step only; the frames around it run untimed, so the level plays on as usual).
// - Level15BareBulletStep: one step of the floor alone, following the level as in the ratios.
//
// The floor is what a game on bare Bullet would step for the same scene: copies of every
// collision object (shapes shared, per-child materials as the game sets them), the player's
// vehicle as Bullet's btRaycastVehicle with the game's wheels, tuning and this step's pedals and
// steering, the traffic cars and walkers put where the game moved them, the triggers riding
// along with their bodies. What it leaves out is what our engine adds: the physics world's
// change scan, pose push and write-back, the contact pairs and their Enter/Stay/Exit events,
// the components' updates, the UI. Its own wheel rays are Bullet's world ray test.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "level15_floor.hpp"
#include "level15_play.hpp"
#include "median.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/physics_world.hpp"

namespace lockhaul {
namespace {

using Clock = std::chrono::steady_clock;

// Iterations per run, bounded so that the truck is still on its way when the run ends (the
// level gives 270 s; the runs below play well under a minute of it).
constexpr int kFrameIterations = 900;
constexpr int kStepIterations = 600;
constexpr int kBareIterations = 1500;
// Rounds of the ratios and the frames in each.
constexpr int kRatioRounds = 9;
constexpr int kRoundFrames = 150;

struct BodyCounts {
    int statics = 0;
    int dynamics = 0;
    int kinematics = 0;
    int triggers = 0;  // of all three, the objects without contact response
    int sleeping = 0;  // dynamic bodies asleep
    int pairs = 0;     // broadphase pairs after the last step
    int contacts = 0;  // contact points in the narrowphase manifolds
};

BodyCounts Count(btCollisionWorld& world) {
    BodyCounts counts;
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject& object = *objects[i];
        // Kinematic bodies carry the static flag too (Bullet sets it for mass 0).
        if (object.isKinematicObject()) {
            ++counts.kinematics;
        } else if (object.isStaticObject()) {
            ++counts.statics;
        } else {
            ++counts.dynamics;
            counts.sleeping += object.getActivationState() == ISLAND_SLEEPING ? 1 : 0;
        }
        counts.triggers += object.hasContactResponse() ? 0 : 1;
    }
    counts.pairs = world.getPairCache()->getNumOverlappingPairs();
    btDispatcher& dispatcher = *world.getDispatcher();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        counts.contacts += dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
    }
    return counts;
}

void SetCounts(benchmark::State& state, const BodyCounts& counts) {
    state.counters["static"] = counts.statics;
    state.counters["dynamic"] = counts.dynamics;
    state.counters["kinematic"] = counts.kinematics;
    state.counters["triggers"] = counts.triggers;
    state.counters["asleep"] = counts.sleeping;
    state.counters["pairs"] = counts.pairs;
    state.counters["contacts"] = counts.contacts;
}

void SetFloorCounts(benchmark::State& state, const Level15Floor& floor) {
    state.counters["floor_wheels_down"] = floor.floorWheelsDown();
    state.counters["level_wheels_down"] = floor.levelWheelsDown();
    state.counters["floor_copies"] = floor.rebuilds();
    state.counters["floor_drift_m"] = floor.largestDrift();
}

void Level15Ratios(benchmark::State& state) {
    Level15Play level;
    if (const std::string error = level.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    Level15Floor floor(level);
    std::vector<double> frameUs, stepUs, floorUs, framePerFloor, stepPerFloor;
    for (auto _ : state) {
        double frameSeconds = 0;
        double floorSeconds = 0;
        long long floorSteps = 0;
        const double physicsBefore = level.steps().seconds;
        const long long stepsBefore = level.steps().steps;
        for (int i = 0; i < kRoundFrames; ++i) {
            const long long before = level.steps().steps;
            const Clock::time_point began = Clock::now();
            level.engine().Frame(Level15Play::kFrameSeconds);
            frameSeconds += std::chrono::duration<double>(Clock::now() - began).count();
            for (long long step = before; step < level.steps().steps; ++step) {
                floorSeconds += floor.StepAfterLevel();
                ++floorSteps;
            }
        }
        const long long steps = level.steps().steps - stepsBefore;
        const double frame = 1e6 * frameSeconds / kRoundFrames;
        const double physics =
            steps > 0 ? 1e6 * (level.steps().seconds - physicsBefore) / steps : 0;
        const double bare = floorSteps > 0 ? 1e6 * floorSeconds / floorSteps : 0;
        frameUs.push_back(frame);
        stepUs.push_back(physics);
        floorUs.push_back(bare);
        framePerFloor.push_back(bare > 0 ? frame / bare : 0);
        stepPerFloor.push_back(bare > 0 ? physics / bare : 0);
        state.SetIterationTime(frameSeconds / kRoundFrames);
    }
    state.counters["frame_us"] = Median(frameUs);
    state.counters["step_us"] = Median(stepUs);
    state.counters["floor_us"] = Median(floorUs);
    state.counters["frame_per_floor"] = Median(framePerFloor);
    state.counters["step_per_floor"] = Median(stepPerFloor);
    if (!framePerFloor.empty()) {
        state.counters["frame_per_floor_lo"] =
            *std::min_element(framePerFloor.begin(), framePerFloor.end());
        state.counters["frame_per_floor_hi"] =
            *std::max_element(framePerFloor.begin(), framePerFloor.end());
        state.counters["step_per_floor_lo"] =
            *std::min_element(stepPerFloor.begin(), stepPerFloor.end());
        state.counters["step_per_floor_hi"] =
            *std::max_element(stepPerFloor.begin(), stepPerFloor.end());
    }
    SetCounts(state, Count(*level.physics().world()));
    if (BulletFloor* copy = floor.floor()) {
        const BodyCounts counts = Count(copy->world());
        state.counters["floor_pairs"] = counts.pairs;
        state.counters["floor_contacts"] = counts.contacts;
        state.counters["floor_movers"] = copy->movers();
        state.counters["floor_riders"] = copy->riders();
    }
    SetFloorCounts(state, floor);
    level.Report(state);
}
BENCHMARK(Level15Ratios)->Iterations(kRatioRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Level15Frame(benchmark::State& state) {
    Level15Play level;
    if (const std::string error = level.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double physicsBefore = level.steps().seconds;
    const long long stepsBefore = level.steps().steps;
    const Clock::time_point began = Clock::now();
    for (auto _ : state) {
        level.engine().Frame(Level15Play::kFrameSeconds);
    }
    const double loopSeconds = std::chrono::duration<double>(Clock::now() - began).count();
    const double physicsSeconds = level.steps().seconds - physicsBefore;
    const double frames = static_cast<double>(state.iterations());
    state.counters["physics_us"] = 1e6 * physicsSeconds / frames;
    state.counters["physics_share"] = loopSeconds > 0 ? physicsSeconds / loopSeconds : 0;
    state.counters["steps_per_frame"] =
        static_cast<double>(level.steps().steps - stepsBefore) / frames;
    SetCounts(state, Count(*level.physics().world()));
    level.Report(state);
}
BENCHMARK(Level15Frame)->Iterations(kFrameIterations)->Unit(benchmark::kMicrosecond);

// A 1/60 s frame runs one fixed step or none: plays until one has run.
void PlayOneStep(Level15Play& level) {
    const long long before = level.steps().steps;
    while (level.steps().steps == before) {
        level.engine().Frame(Level15Play::kFrameSeconds);
    }
}

void Level15PhysicsStep(benchmark::State& state) {
    Level15Play level;
    if (const std::string error = level.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        const double seconds = level.steps().seconds;
        PlayOneStep(level);
        state.SetIterationTime(level.steps().seconds - seconds);
    }
    SetCounts(state, Count(*level.physics().world()));
    level.Report(state);
}
BENCHMARK(Level15PhysicsStep)
    ->Iterations(kStepIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void Level15BareBulletStep(benchmark::State& state) {
    Level15Play level;
    if (const std::string error = level.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    Level15Floor floor(level);
    for (auto _ : state) {
        PlayOneStep(level);
        state.SetIterationTime(floor.StepAfterLevel());
    }
    if (BulletFloor* copy = floor.floor()) {
        SetCounts(state, Count(copy->world()));
    }
    SetFloorCounts(state, floor);
    level.Report(state);
}
BENCHMARK(Level15BareBulletStep)
    ->Iterations(kBareIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lockhaul
