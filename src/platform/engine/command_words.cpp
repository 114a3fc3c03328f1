/*
 * Cuts a command line into words, or skips some words and returns the raw remainder.
 */
#include "platform/engine/command_words.hpp"

namespace lockhaul {

std::vector<std::string> SplitCommandWords(const std::string& line) {
    std::vector<std::string> words;
    size_t at = line.find_first_not_of(kCommandBlanks);
    while (at != std::string::npos) {
        const size_t end = line.find_first_of(kCommandBlanks, at);
        // On the last word `end` is npos, so the count is huge and substr stops at the end of the
        // line.
        words.push_back(line.substr(at, end - at));
        at = end == std::string::npos ? end : line.find_first_not_of(kCommandBlanks, end);
    }
    return words;
}

// For "say  hi there" and a count of 1 this returns "hi there"; blanks at the end are kept.
std::string TextAfterWords(const std::string& text, size_t count) {
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        at = text.find_first_not_of(kCommandBlanks, at);
        if (at == std::string::npos) {
            return {};
        }
        at = text.find_first_of(kCommandBlanks, at);
        if (at == std::string::npos) {
            return {};
        }
    }
    at = text.find_first_not_of(kCommandBlanks, at);
    return at == std::string::npos ? std::string() : text.substr(at);
}

}  // namespace lockhaul
