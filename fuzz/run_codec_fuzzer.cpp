// Fuzzes the recorded-run reader: the input is tried as a whole file and, wrapped in a valid
// header, as the unpacked body (which a checksum otherwise keeps the fuzzer from reaching). A run
// that reads must write back to bytes that read as the same run.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "replay/run_codec.hpp"

using namespace lockhaul;

namespace {

void Try(std::string_view bytes) {
    RunRecording run;
    std::string error;
    if (!RunCodec::Decode(bytes, run, error)) {
        if (error.empty()) {
            std::abort();  // a refusal always says why
        }
        return;
    }
    RunRecording again;
    if (!RunCodec::Decode(RunCodec::Encode(run), again, error) || !(again == run)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Try(input);
    Try(RunCodec::PackBody(input));
    return 0;
}
