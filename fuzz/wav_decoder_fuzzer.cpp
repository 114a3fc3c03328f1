// Fuzzes the WAV decoder with whole files' bytes.

#include "fuzz/decoded_sound_check.hpp"
#include "platform/audio/wav_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return lockhaul::FuzzDecoder<lockhaul::WavDecoder>(data, size, "fuzz.wav");
}
