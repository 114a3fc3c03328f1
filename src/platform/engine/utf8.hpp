#pragma once

#include <cstddef>
#include <string_view>

namespace lockhaul {

/// The one reading of UTF-8 text: strict, so that every screen splits and accepts text alike.
class Utf8 {
public:
    Utf8() = delete;

    /// The length in bytes (1 to 4) of the well-formed code point that starts at `at`, or 0 when
    /// the bytes there are not one: a stray continuation byte, a lead byte no code point uses, a
    /// sequence cut off by the end of the text or by a byte that does not continue it, an
    /// overlong form, a surrogate or a value above U+10FFFF. `at` must be inside `text`.
    static std::size_t CodePointLength(std::string_view text, std::size_t at);

    static bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
};

}  // namespace lockhaul
