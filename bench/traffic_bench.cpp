// What each traffic car and each walker adds to a physics step of the county: the whole county
// template, exactly one fixed step per frame, with N cars (no walkers) or N walkers (no cars).
// The step with none is the base; a run's counters give the step's time per road user above that
// base ("us_per_car" / "us_per_walker"), which holds the users' own FixedUpdate and what their
// kinematic bodies cost the physics world, and the users' own FixedUpdate alone per user and step
// ("own_us_per_car" / "own_us_per_walker", timed in a second run of the same play where one
// component steps them all). Pin it to one core for steady figures:
//   taskset -c 3 build/lockhaul_bench --benchmark_filter=Traffic --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/engine/asset.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/prefab.hpp"
#include "world/pedestrian.hpp"
#include "world/traffic_car.hpp"
#include "world/traffic_spawner.hpp"

namespace lockhaul {
namespace {

constexpr double kStepSeconds = 0.02;
// Steps before timing: the cars are up to speed, queues and kerb waits have formed.
constexpr int kWarmSteps = 300;
constexpr int kSteps = 3000;

// Runs the FixedUpdate of the road users in its list (disabled, so that the engine does not),
// adding up the time they take.
class RoadUserStepper : public Component {
public:
    void FixedUpdate() override {
        const auto began = std::chrono::steady_clock::now();
        for (Component* user : users) {
            user->FixedUpdate();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    std::vector<Component*> users;
    double seconds = 0;
};

// Seconds per step of the county with `cars` cars and `walkers` walkers, after warming up; with
// `ownSeconds`, the road users are stepped by a RoadUserStepper and their own seconds per step go
// there.
double StepSeconds(int cars, int walkers, int steps, double* ownSeconds = nullptr) {
    Engine engine(Engine::Options{1.0 / 3, kStepSeconds, true});
    std::string error;
    auto prefab = Assets::Load<Prefab>("county", error);
    if (!prefab) {
        return -1;
    }
    GameObject* county = engine.Instantiate(*prefab);
    auto* spawner = county->GetComponentInChildren<TrafficSpawner>();
    spawner->cars = cars;
    spawner->pedestrians = walkers;
    engine.Frame(kStepSeconds);
    spawner->Spawn();
    for (int i = 0; i < kWarmSteps; ++i) {
        engine.Frame(kStepSeconds);
    }
    RoadUserStepper* stepper = nullptr;
    if (ownSeconds) {
        stepper = engine.CreateObject("Stepper")->AddComponent<RoadUserStepper>();
        for (TrafficCar* car : engine.FindObjectsOfType<TrafficCar>()) {
            stepper->users.push_back(car);
        }
        for (Pedestrian* walker : engine.FindObjectsOfType<Pedestrian>()) {
            stepper->users.push_back(walker);
        }
        for (Component* user : stepper->users) {
            user->SetEnabled(false);
        }
    }
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
        engine.Frame(kStepSeconds);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (stepper) {
        *ownSeconds = stepper->seconds / steps;
    }
    return seconds / steps;
}

double BaseStepSeconds() {
    static const double base = StepSeconds(0, 0, kSteps);
    return base;
}

void Run(benchmark::State& state, int cars, int walkers, const char* perName) {
    Log::SetEcho(false);
    const double base = BaseStepSeconds();
    if (base < 0) {
        state.SkipWithError("county template did not load");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        seconds = StepSeconds(cars, walkers, kSteps);
        state.SetIterationTime(seconds * kSteps);
    }
    double own = 0;
    StepSeconds(cars, walkers, kSteps, &own);
    state.counters["step_us"] = 1e6 * seconds;
    state.counters["base_step_us"] = 1e6 * base;
    const int users = cars + walkers;
    state.counters[perName] = users > 0 ? 1e6 * (seconds - base) / users : 0;
    state.counters[std::string("own_") + perName] = users > 0 ? 1e6 * own / users : 0;
}

// The road user counts of the table: how the cost grows, not one point.
void UserCounts(benchmark::internal::Benchmark* bench) {
    for (int users : {12, 40, 100}) {
        bench->Arg(users);
    }
    bench->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void TrafficCars(benchmark::State& state) {
    Run(state, static_cast<int>(state.range(0)), 0, "us_per_car");
}
BENCHMARK(TrafficCars)->Arg(0)->Apply(UserCounts);

void TrafficWalkers(benchmark::State& state) {
    Run(state, 0, static_cast<int>(state.range(0)), "us_per_walker");
}
BENCHMARK(TrafficWalkers)->Apply(UserCounts);

}  // namespace
}  // namespace lockhaul
