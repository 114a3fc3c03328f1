/*
 * Converts interleaved 16-bit sound in one stateless pass. The output length is worked out first,
 * then each output frame is mapped back to a fractional source position, read by linear
 * interpolation and written as one averaged sample or a left and right pair. Arguments that fail
 * the checks give an empty vector.
 */
#include "platform/audio/pcm_resampler.hpp"

#include <cmath>

namespace lockhaul {

std::vector<int16_t> PcmResampler::Convert(const std::vector<int16_t>& samples, int channels,
                                           double sourceRate, int targetRate, int targetChannels) {
    const bool channelsOk =
        (channels == 1 || channels == 2) && (targetChannels == 1 || targetChannels == 2);
    if (!channelsOk || !(sourceRate > 0) || !std::isfinite(sourceRate) || targetRate <= 0 ||
        samples.size() < static_cast<size_t>(channels)) {
        return {};
    }
    const size_t inChannels = static_cast<size_t>(channels);
    const size_t frames = samples.size() / inChannels;
    // Source frames advanced per output frame; output frames cover source positions 0..frames-1.
    const double step = sourceRate / targetRate;
    // Counts the steps that fit between the first and last source frame, plus one for frame 0: 5
    // frames from 22050 to 44100 Hz have a step of 0.5, so 4 / 0.5 + 1 = 9. The size check above
    // keeps frames at 1 or more, so frames - 1 cannot wrap.
    const size_t outFrames = static_cast<size_t>(std::floor((frames - 1) / step)) + 1;
    const int16_t* in = samples.data();

    // One channel's value at a fractional source position.
    auto at = [&](size_t frame, double fraction, size_t channel) {
        const double a = in[frame * inChannels + channel];
        // The last frame has no successor to blend with, so its own value is used instead of
        // reading past the end.
        if (fraction <= 0.0 || frame + 1 >= frames) {
            return a;
        }
        const double b = in[(frame + 1) * inChannels + channel];
        return a + (b - a) * fraction;
    };

    std::vector<int16_t> out(outFrames * static_cast<size_t>(targetChannels));
    for (size_t j = 0; j < outFrames; ++j) {
        const double position = static_cast<double>(j) * step;
        const size_t frame = static_cast<size_t>(position);
        const double fraction = position - static_cast<double>(frame);
        const double left = at(frame, fraction, 0);
        const double right = inChannels == 2 ? at(frame, fraction, 1) : left;
        if (targetChannels == 1) {
            out[j] = static_cast<int16_t>(std::lround((left + right) / 2.0));
        } else {
            out[2 * j] = static_cast<int16_t>(std::lround(left));
            out[2 * j + 1] = static_cast<int16_t>(std::lround(right));
        }
    }
    return out;
}

}  // namespace lockhaul
