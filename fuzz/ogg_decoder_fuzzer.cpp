// Fuzzes the OGG decoder with whole files' bytes.

#include "fuzz/decoded_sound_check.hpp"
#include "platform/audio/ogg_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return lockhaul::FuzzDecoder<lockhaul::OggDecoder>(data, size, "fuzz.ogg");
}
