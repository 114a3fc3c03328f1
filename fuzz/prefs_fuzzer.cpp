// Fuzzes the store's key/value round trip: the input is a sequence of writes of arbitrary byte
// keys and values (strings and integers); every write must read back as written, with its type.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <variant>

#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"

using namespace lockhaul;

namespace {

// Takes a length byte and that many bytes (as many as are left) from the input.
std::string TakeBytes(const uint8_t*& data, size_t& size) {
    if (size == 0) {
        return {};
    }
    const size_t length = std::min<size_t>(data[0], size - 1);
    std::string out(reinterpret_cast<const char*>(data + 1), length);
    data += length + 1;
    size -= length + 1;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool opened = [] {
        Log::SetEcho(false);
        Prefs::OpenInMemory();
        return true;
    }();
    (void)opened;
    std::map<std::string, std::variant<int, std::string>> written;
    while (size > 0) {
        const uint8_t op = data[0];
        ++data;
        --size;
        const std::string key = TakeBytes(data, size);
        if (op & 1) {
            int value = 0;
            const size_t n = std::min(size, sizeof value);
            std::memcpy(&value, data, n);
            data += n;
            size -= n;
            Prefs::SetInt(key, value);
            written[key] = value;
        } else {
            const std::string value = TakeBytes(data, size);
            Prefs::SetString(key, value);
            written[key] = value;
        }
    }
    for (const auto& [key, value] : written) {
        if (const int* number = std::get_if<int>(&value)) {
            if (Prefs::TypeOf(key) != Prefs::Type::Int ||
                Prefs::GetInt(key, *number ^ 1) != *number) {
                __builtin_trap();
            }
        } else if (Prefs::TypeOf(key) != Prefs::Type::String ||
                   Prefs::GetString(key,
                                    "\x01"
                                    "default") != std::get<std::string>(value)) {
            __builtin_trap();
        }
    }
    Log::TakeRecorded();
    return 0;
}
