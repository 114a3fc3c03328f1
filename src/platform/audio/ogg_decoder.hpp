#pragma once

#include <string>
#include <string_view>

#include "platform/audio/pcm_samples.hpp"

namespace lockhaul {

/// Reads Ogg Vorbis files (mono or stereo) through stb_vorbis, decoding the whole stream.
class OggDecoder {
public:
    /// Decodes `bytes`; on failure returns false with `error` set to a sentence that starts with
    /// `fileLabel` in quotes ("'a.ogg' is not an Ogg Vorbis stream").
    static bool Decode(std::string_view bytes, const std::string& fileLabel, PcmSamples& out,
                       std::string& error);
};

}  // namespace lockhaul
