#include "menus/utf8_letters.hpp"

#include <algorithm>

#include "platform/engine/utf8.hpp"

namespace lockhaul {

std::vector<std::string> Utf8Letters::Split(std::string_view text) {
    std::vector<std::string> letters;
    std::size_t i = 0;
    while (i < text.size()) {
        // A byte that is not part of a well-formed code point stays visible as a letter of its own.
        const std::size_t length = std::max<std::size_t>(Utf8::CodePointLength(text, i), 1);
        letters.emplace_back(text.substr(i, length));
        i += length;
    }
    return letters;
}

}  // namespace lockhaul
