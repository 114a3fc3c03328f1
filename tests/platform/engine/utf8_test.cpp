#include "platform/engine/utf8.hpp"

#include <string>

#include <gtest/gtest.h>

namespace lockhaul {
namespace {

struct CodePointCase {
    std::string text;
    std::size_t length;  // of the code point at the start; 0 when none is there
};

// One table in one test: each case is a single call.
TEST(Utf8Test, MeasuresOnlyWellFormedCodePoints) {
    const CodePointCase cases[] = {
        {"a", 1},
        {std::string(1, '\0'), 1},
        {"\xC2\x80", 2},
        {"\xDF\xBF", 2},
        {"\xE0\xA0\x80", 3},
        {"\xED\x9F\xBF", 3},
        {"\xEE\x80\x80", 3},
        {"\xF0\x90\x80\x80", 4},
        {"\xF4\x8F\xBF\xBF", 4},
        // Overlong forms.
        {"\xC0\xAF", 0},
        {"\xC1\xBF", 0},
        {"\xE0\x9F\xBF", 0},
        {"\xF0\x8F\xBF\xBF", 0},
        // Surrogates and values past U+10FFFF.
        {"\xED\xA0\x80", 0},
        {"\xED\xBF\xBF", 0},
        {"\xF4\x90\x80\x80", 0},
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        // A stray continuation, cut-off sequences, a sequence broken by another byte.
        {"\x80", 0},
        {"\xC3", 0},
        {"\xE2\x82", 0},
        {"\xF0\x9F\x9A", 0},
        {"\xE2"
         "a\xAC",
         0},
        {"\xF0\x9F"
         "a\x9A",
         0}};
    for (const CodePointCase& c : cases) {
        EXPECT_EQ(Utf8::CodePointLength(c.text, 0), c.length) << ::testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace lockhaul
