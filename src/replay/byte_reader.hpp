#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lockhaul {

/// Reads what ByteWriter wrote, never past the end: a read beyond it, or a variable-length
/// integer longer than ten bytes, marks the reader failed and gives 0 from then on, so a parser
/// can read a whole section and check `ok()` once.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    std::uint8_t U8();
    std::uint32_t U32();
    std::uint64_t U64();
    float F32();
    std::uint64_t Var();
    std::int64_t SignedVar();
    /// The next `count` bytes.
    std::string Bytes(std::size_t count);

    bool ok() const { return ok_; }
    /// Bytes not read yet.
    std::size_t left() const { return ok_ ? bytes_.size() - at_ : 0; }

private:
    bool Need(std::size_t count);
    template <class Unsigned>
    Unsigned LittleEndian();

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace lockhaul
