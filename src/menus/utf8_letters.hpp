#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lockhaul {

/// Splits a text into the letters the typing screens show one at a time.
class Utf8Letters {
public:
    Utf8Letters() = delete;

    /// The letters of `text`, each a whole UTF-8 sequence, so that a typed name never shows half
    /// a character. A byte outside every well-formed code point (`Utf8`) is a letter of its own.
    static std::vector<std::string> Split(std::string_view text);
};

}  // namespace lockhaul
