#pragma once

#include <cstdint>
#include <vector>

namespace lockhaul {

/// Decoded sound: signed 16-bit samples, interleaved by channel (left, right, left, ...).
struct PcmSamples {
    std::vector<int16_t> samples;
    int channels = 0;
    int sampleRate = 0;

    /// Samples per channel.
    size_t frameCount() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
};

}  // namespace lockhaul
