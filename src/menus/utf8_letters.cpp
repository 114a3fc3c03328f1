#include "menus/utf8_letters.hpp"

namespace lockhaul {
namespace {

// Length of the UTF-8 sequence that starts with `lead`, or 1 for a byte that cannot start one.
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 1;
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::vector<std::string> Utf8Letters::Split(std::string_view text) {
    std::vector<std::string> letters;
    size_t i = 0;
    while (i < text.size()) {
        size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
        if (i + length > text.size()) {
            length = 1;
        }
        for (size_t k = 1; k < length; ++k) {
            if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) {
                length = 1;
                break;
            }
        }
        letters.emplace_back(text.substr(i, length));
        i += length;
    }
    return letters;
}

}  // namespace lockhaul
