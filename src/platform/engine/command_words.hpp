#pragma once

#include <string>
#include <vector>

namespace lockhaul {

/// What separates the words of a command line: every blank the C locale knows.
inline constexpr const char* kCommandBlanks = " \t\r\n\v\f";

/// The words of an automation command line (a line of only blanks has none).
std::vector<std::string> SplitCommandWords(const std::string& line);

/// The text after the first `count` words of `text`, leading blanks trimmed (the words and
/// blanks as SplitCommandWords finds them).
std::string TextAfterWords(const std::string& text, size_t count);

}  // namespace lockhaul
