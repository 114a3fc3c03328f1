#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lockhaul {

/// Appends little-endian numbers and variable-length integers to a byte string, for the run
/// codec. Small numbers take one byte: most of a run's deltas are small.
class ByteWriter {
public:
    void U8(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    void U32(std::uint32_t value);
    void U64(std::uint64_t value);
    void F32(float value);
    /// LEB128: seven bits a byte, low first.
    void Var(std::uint64_t value);
    /// A signed number folded so that small magnitudes either way stay small (zigzag).
    void SignedVar(std::int64_t value);
    /// A length, then the bytes.
    void Text(std::string_view text);
    void Raw(std::string_view bytes) { bytes_.append(bytes); }

    const std::string& bytes() const { return bytes_; }
    std::string Take() { return std::move(bytes_); }

private:
    void LittleEndian(std::uint64_t value, int bytes);

    std::string bytes_;
};

}  // namespace lockhaul
