#pragma once

#include <cstdint>
#include <random>

namespace lockhaul::county {

/// A deterministic generator: std::mt19937 is the same everywhere; the distributions are ours.
class Dice {
public:
    explicit Dice(uint32_t seed) : gen_(seed) {}
    /// A number from a up to b.
    float Range(float a, float b) {
        return a + (b - a) * static_cast<float>(gen_() / 4294967296.0);
    }
    /// A whole number from 0 up to count - 1.
    int Pick(int count) { return static_cast<int>(gen_() % static_cast<uint32_t>(count)); }

private:
    std::mt19937 gen_;
};

}  // namespace lockhaul::county
