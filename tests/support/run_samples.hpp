#pragma once

#include <cstdint>

#include "replay/run_recording.hpp"

namespace lockhaul::testing {

/// How a synthetic run steers: touch buttons (full lock or none, held for a while), the
/// steering wheel (smooth turns), or tilt (a hand's tremor on every step).
enum class SteeringStyle { Buttons, Wheel, Tilt };

/// A run of `seconds` of play as a phone in a window would record it: frames of 8 to 40 ms with
/// jitter, the truck's controls in `style` on every 0.02 s step, a pose track along a winding road,
/// the objective closed after two seconds and a win at the end. The same `seed` gives the same run.
RunRecording SampleRun(double seconds, SteeringStyle style, std::uint32_t seed = 1);

}  // namespace lockhaul::testing
