#include "platform/engine/utf8.hpp"

#include <string>

#include <gtest/gtest.h>

#include "support/case_names.hpp"

namespace lockhaul {
namespace {

struct CodePointCase {
    std::string text;
    std::size_t length;  // of the code point at the start; 0 when none is there
    friend void PrintTo(const CodePointCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.text);
    }
};

class Utf8Test : public ::testing::TestWithParam<CodePointCase> {};

TEST_P(Utf8Test, MeasuresOnlyWellFormedCodePoints) {
    EXPECT_EQ(Utf8::CodePointLength(GetParam().text, 0), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    CodePoints, Utf8Test,
    ::testing::Values(CodePointCase{"a", 1}, CodePointCase{std::string(1, '\0'), 1},
                      CodePointCase{"\xC2\x80", 2}, CodePointCase{"\xDF\xBF", 2},
                      CodePointCase{"\xE0\xA0\x80", 3}, CodePointCase{"\xED\x9F\xBF", 3},
                      CodePointCase{"\xEE\x80\x80", 3}, CodePointCase{"\xF0\x90\x80\x80", 4},
                      CodePointCase{"\xF4\x8F\xBF\xBF", 4},
                      // Overlong forms.
                      CodePointCase{"\xC0\xAF", 0}, CodePointCase{"\xC1\xBF", 0},
                      CodePointCase{"\xE0\x9F\xBF", 0}, CodePointCase{"\xF0\x8F\xBF\xBF", 0},
                      // Surrogates and values past U+10FFFF.
                      CodePointCase{"\xED\xA0\x80", 0}, CodePointCase{"\xED\xBF\xBF", 0},
                      CodePointCase{"\xF4\x90\x80\x80", 0}, CodePointCase{"\xF5\x80\x80\x80", 0},
                      CodePointCase{"\xFF", 0},
                      // A stray continuation, cut-off sequences, a sequence broken by another byte.
                      CodePointCase{"\x80", 0}, CodePointCase{"\xC3", 0},
                      CodePointCase{"\xE2\x82", 0}, CodePointCase{"\xF0\x9F\x9A", 0},
                      CodePointCase{"\xE2"
                                    "a\xAC",
                                    0},
                      CodePointCase{"\xF0\x9F"
                                    "a\x9A",
                                    0}),
    testing::CaseIndexName());

}  // namespace
}  // namespace lockhaul
