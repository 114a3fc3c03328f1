#pragma once

#include <cstdint>
#include <vector>

namespace lockhaul {

/// Converts decoded sound to a device's rate and channel count, by linear interpolation between
/// neighbouring frames. Plain and exact in length, which matters more for short game sounds than
/// the last bit of fidelity; SDL's own converters in the Debian build lose or overrun data at some
/// rate ratios.
class PcmResampler {
public:
    /// `samples` (interleaved, `channels` 1 or 2) as if recorded at `sourceRate`, resampled to
    /// `targetRate` with `targetChannels` (1: left and right averaged; 2: mono copied to both).
    /// Empty when a rate is not positive, a channel count is not 1 or 2, or there are no whole
    /// frames.
    static std::vector<int16_t> Convert(const std::vector<int16_t>& samples, int channels,
                                        double sourceRate, int targetRate, int targetChannels);
};

}  // namespace lockhaul
