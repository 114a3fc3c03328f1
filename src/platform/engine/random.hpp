#pragma once

#include <cstdint>

namespace lockhaul {

/// The game's random numbers, from one seeded generator (--seed makes a run reproducible).
class Random {
public:
    static void Seed(uint64_t seed);
    /// A uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is
    /// empty.
    static int Range(int minInclusive, int maxExclusive);
    /// A uniform float in [min, max].
    static float Range(float min, float max);
    /// A uniform float in [0, 1].
    static float value();
};

}  // namespace lockhaul
