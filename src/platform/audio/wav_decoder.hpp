#pragma once

#include <string>
#include <string_view>

#include "platform/audio/pcm_samples.hpp"

namespace lockhaul {

/// Reads RIFF/WAVE files holding integer PCM: 8-bit (unsigned) or 16-bit (signed), mono or
/// stereo, plain or WAVE_FORMAT_EXTENSIBLE. Chunks are walked with every size checked against
/// what is left of the file, so truncated or bogus headers give an error, never a bad read.
class WavDecoder {
public:
    /// Decodes `bytes`; on failure returns false with `error` set to a sentence that starts with
    /// `fileLabel` in quotes ("'a.wav' has no 'data' chunk").
    static bool Decode(std::string_view bytes, const std::string& fileLabel, PcmSamples& out,
                       std::string& error);
};

}  // namespace lockhaul
