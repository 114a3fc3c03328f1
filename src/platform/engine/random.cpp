/*
 * Draws numbers from one shared generator, seeded from the random device on first use until Seed
 * restarts it; repeating a run takes the same seed and the same order of calls.
 */
#include "platform/engine/random.hpp"

#include <random>

namespace lockhaul {
namespace {

std::mt19937_64& Generator() {
    static std::mt19937_64 generator(std::random_device{}());
    return generator;
}

}  // namespace

void Random::Seed(uint64_t seed) {
    Generator().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // The distribution includes both ends, hence the minus 1: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> distribution(minInclusive, maxExclusive - 1);
    return distribution(Generator());
}

float Random::Range(float min, float max) {
    if (max <= min) {
        return min;
    }
    std::uniform_real_distribution<float> distribution(min, max);
    return distribution(Generator());
}

float Random::value() {
    return Range(0.0f, 1.0f);
}

}  // namespace lockhaul
