// Fuzzes the WAV decoder with whole files' bytes; a decoded sound must be consistent.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/audio/wav_decoder.hpp"

using namespace lockhaul;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PcmSamples pcm;
    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (WavDecoder::Decode(bytes, "fuzz.wav", pcm, error) &&
        (pcm.channels < 1 || pcm.channels > 2 || pcm.sampleRate <= 0 ||
         pcm.samples.size() % static_cast<size_t>(pcm.channels) != 0)) {
        __builtin_trap();
    }
    return 0;
}
