/*
 * Makes up a run recording without playing the game. Frame times are drawn first, until they cover
 * the asked seconds; then the controls are worked out step by step and move a simple pose along,
 * which is sampled now and then. One generator feeds all the random draws, so adding, removing or
 * reordering a draw changes what later ones give for the same seed.
 */
#include "support/run_samples.hpp"

#include <algorithm>
#include <cmath>
#include <random>

namespace lockhaul::testing {

RunRecording SampleRun(double seconds, SteeringStyle style, std::uint32_t seed) {
    std::mt19937 dice(seed);
    std::uniform_int_distribution<int> jitter(-2500, 2500);
    std::uniform_int_distribution<int> hitch(0, 99);
    std::normal_distribution<float> tremor(0.0f, 0.02f);

    RunRecording run;
    run.level = 3;
    run.vehicle = "PrisonBus";
    run.controlMode = style == SteeringStyle::Buttons ? 1 : style == SteeringStyle::Wheel ? 2 : 3;
    run.seed = 0x1234567890abcdefull ^ seed;
    run.content = 0xfeedfacecafebeefull;

    double elapsed = 0;
    // The last frame may run past `seconds`, since the test comes before it is added.
    while (elapsed < seconds) {
        // Mostly a 60 Hz display with jitter, now and then a hitch.
        std::uint32_t micros = static_cast<std::uint32_t>(16667 + jitter(dice));
        // One frame in a hundred on average lasts 40 ms; the others lie between 14.167 and 19.167
        // ms.
        if (hitch(dice) == 0) {
            micros = 40000;
        }
        run.frames.push_back({micros, 1.0f});
        elapsed += micros / 1e6;
    }
    run.events.push_back({120, RunEvent::Kind::ObjectiveClosed});

    const auto steps = static_cast<std::size_t>(seconds / RunRecording::kStepSeconds);
    run.startStep = 100;
    float held = 0;
    Vec3 position{120.0f, 2.0f, -340.0f};
    float heading = 0;
    for (std::size_t step = 0; step < steps; ++step) {
        const float t = static_cast<float>(step) * 0.02f;
        TruckControl control;
        // Seventeen seconds of full throttle, then three of braking, over and over.
        control.throttle = std::fmod(t, 20.0f) < 17.0f ? 1.0f : 0.0f;
        control.brake = control.throttle > 0 ? 0.0f : 0.6f;
        switch (style) {
            case SteeringStyle::Buttons:
                if (step % 60 == 0) {
                    // The remainder 0, 1 or 2 becomes -1, 0 or 1. It is made an int first, as an
                    // unsigned 0 minus 1 would wrap round.
                    held = static_cast<float>(static_cast<int>(dice() % 3) - 1);
                }
                control.steer = held;
                break;
            case SteeringStyle::Wheel:
                control.steer = 0.7f * std::sin(t * 0.9f) + 0.2f * std::sin(t * 2.3f);
                break;
            case SteeringStyle::Tilt:
                // The tremor has no bounds of its own, so the sum is clamped to the steering
                // range.
                control.steer = std::clamp(0.5f * std::sin(t * 0.7f) + tremor(dice), -1.0f, 1.0f);
                break;
        }
        control.handbrake = std::fmod(t, 45.0f) < 0.4f;
        run.controls.push_back(RunRecording::Quantized(control));
        // Taken before the step moves the truck, so the first pose is the starting one.
        if (step % RunRecording::kPoseEverySteps == 0) {
            run.poses.push_back({position, glm::angleAxis(heading, Vec3{0, 1, 0})});
        }
        heading += control.steer * 0.01f;
        position += 0.02f * 14.0f * Vec3{std::sin(heading), 0, std::cos(heading)};
        position.y = 2.0f + 0.5f * std::sin(position.x * 0.01f);
    }
    run.end.outcome = RunOutcome::Completed;
    run.end.timeLeft = 4221;
    run.end.frames = static_cast<std::uint32_t>(run.frames.size());
    run.end.pose = {position, glm::angleAxis(heading, Vec3{0, 1, 0})};
    run.end.truckHash = 0x0123456789abcdefull;
    return run;
}

}  // namespace lockhaul::testing
