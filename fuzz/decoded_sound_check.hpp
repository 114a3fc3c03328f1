#pragma once

// What the audio decoders' fuzz targets check: any bytes decode to a consistent sound or to an
// error, never to a crash or a sanitizer report.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/audio/pcm_samples.hpp"

namespace lockhaul {

template <class Decoder>
int FuzzDecoder(const uint8_t* data, size_t size, const std::string& label) {
    PcmSamples pcm;
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (Decoder::Decode(bytes, label, pcm, error) &&
        (pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate <= 0 ||
         pcm.samples.size() % static_cast<size_t>(pcm.channels) != 0)) {
        __builtin_trap();
    }
    return 0;
}

}  // namespace lockhaul
