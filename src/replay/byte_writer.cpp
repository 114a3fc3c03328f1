/*
 * Encodes numbers as bytes, with the fixed-width and variable-length forms both ending in U8.
 */
#include "replay/byte_writer.hpp"

#include <bit>

namespace lockhaul {

void ByteWriter::U32(std::uint32_t value) {
    LittleEndian(value, 4);
}

void ByteWriter::U64(std::uint64_t value) {
    LittleEndian(value, 8);
}

void ByteWriter::LittleEndian(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        U8(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void ByteWriter::F32(float value) {
    U32(std::bit_cast<std::uint32_t>(value));
}

void ByteWriter::Var(std::uint64_t value) {
    while (value >= 0x80) {
        // The high bit says that more bytes follow: 300 is written as 0xAC 0x02, and zero still
        // takes one byte.
        U8(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    U8(static_cast<std::uint8_t>(value));
}

void ByteWriter::SignedVar(std::int64_t value) {
    const std::uint64_t bits = static_cast<std::uint64_t>(value);
    // Shifting as unsigned avoids signed overflow. -2 becomes 3 and 2 becomes 4.
    Var((bits << 1) ^ (value < 0 ? ~std::uint64_t{0} : 0));
}

void ByteWriter::Text(std::string_view text) {
    Var(text.size());
    Raw(text);
}

}  // namespace lockhaul
