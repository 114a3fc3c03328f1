/*
 * Checks that a byte string is cut into its UTF-8 characters, in order, and that bytes which form
 * no valid character come out one by one. Each LettersCase pairs a text with the letters expected
 * from Split.
 */
#include "menus/utf8_letters.hpp"
#include "support/case_names.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lockhaul {
namespace {

struct LettersCase {
    std::string text;
    std::vector<std::string> letters;
    // Goes through gtest's own string printer, which escapes unprintable bytes, so a failing case
    // stays readable.
    friend void PrintTo(const LettersCase& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.text);
    }
};

class Utf8LettersTest : public ::testing::TestWithParam<LettersCase> {};

TEST_P(Utf8LettersTest, SplitsIntoWholeCharacters) {
    EXPECT_EQ(Utf8Letters::Split(GetParam().text), GetParam().letters);
}

// Some literals are split after a hex escape because an escape takes in every hex digit that
// follows it: \xC3 and b written together would read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8LettersTest,
    ::testing::Values(LettersCase{"", {}}, LettersCase{"Hi !", {"H", "i", " ", "!"}},
                      LettersCase{"Zo\xC3\xAB", {"Z", "o", "\xC3\xAB"}},
                      LettersCase{"\xE2\x82\xAC"
                                  "1",
                                  {"\xE2\x82\xAC", "1"}},
                      LettersCase{"\xF0\x9F\x9A\x9A", {"\xF0\x9F\x9A\x9A"}},
                      // Broken sequences: each stray byte is a letter of its own.
                      LettersCase{"a\xC3", {"a", "\xC3"}},
                      LettersCase{"\xC3"
                                  "b",
                                  {"\xC3", "b"}},
                      LettersCase{"\x80\xFF", {"\x80", "\xFF"}},
                      // Forms no code point has: an overlong slash, a surrogate, past U+10FFFF.
                      LettersCase{"\xE0\x80\xAF", {"\xE0", "\x80", "\xAF"}},
                      LettersCase{"\xED\xA0\x80", {"\xED", "\xA0", "\x80"}},
                      LettersCase{"\xF4\x90\x80\x80", {"\xF4", "\x90", "\x80", "\x80"}}),
    testing::CaseIndexName());

}  // namespace
}  // namespace lockhaul
