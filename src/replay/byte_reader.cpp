/*
 * Decodes fixed-width and variable-length numbers from a byte view, moving at_ forward as it goes.
 * Reads pass through Need, which makes the first failure permanent by clearing ok_.
 */
#include "replay/byte_reader.hpp"

#include <bit>

namespace lockhaul {

bool ByteReader::Need(std::size_t count) {
    // at_ never passes the size, so the subtraction cannot wrap, whereas at_ + count could for a
    // huge count.
    if (ok_ && bytes_.size() - at_ >= count) {
        return true;
    }
    ok_ = false;
    return false;
}

std::uint8_t ByteReader::U8() {
    return Need(1) ? static_cast<std::uint8_t>(bytes_[at_++]) : 0;
}

template <class Unsigned>
Unsigned ByteReader::LittleEndian() {
    if (!Need(sizeof(Unsigned))) {
        return 0;
    }
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
        value |= Unsigned{static_cast<std::uint8_t>(bytes_[at_++])} << (8 * i);
    }
    return value;
}

std::uint32_t ByteReader::U32() {
    return LittleEndian<std::uint32_t>();
}

std::uint64_t ByteReader::U64() {
    return LittleEndian<std::uint64_t>();
}

float ByteReader::F32() {
    return std::bit_cast<float>(U32());
}

std::uint64_t ByteReader::Var() {
    std::uint64_t value = 0;
    // Ten groups of seven bits cover 64 bits, the last at shift 63. The bytes 0xAC 0x02 give 0x2C
    // + (2 << 7) = 300.
    for (int shift = 0; shift < 64; shift += 7) {
        const std::uint8_t byte = U8();
        if (!ok_) {
            return 0;
        }
        value |= std::uint64_t{byte & 0x7fu} << shift;
        if (!(byte & 0x80)) {
            return value;
        }
    }
    ok_ = false;  // more than ten bytes: not something ByteWriter makes
    return 0;
}

std::int64_t ByteReader::SignedVar() {
    const std::uint64_t bits = Var();
    // The low bit is the sign: for 3, the 1 left after the shift is xored with all ones and gives
    // -2; for 4 the mask is zero and gives 2.
    return static_cast<std::int64_t>((bits >> 1) ^ (~(bits & 1) + 1));
}

std::string ByteReader::Bytes(std::size_t count) {
    if (!Need(count)) {
        return {};
    }
    std::string bytes(bytes_.substr(at_, count));
    at_ += count;
    return bytes;
}

}  // namespace lockhaul
