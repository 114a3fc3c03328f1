/*
 * Records one error per awkward text and checks that newlines and other control bytes come back
 * escaped, while tabs and UTF-8 bytes pass unchanged.
 */
#include <gtest/gtest.h>

#include "platform/engine/log.hpp"

namespace lockhaul {
namespace {

TEST(LogTest, EachLineIsOneLineWithControlCharactersEscaped) {
    Log::SetEcho(false);
    // Empties the record first, because the size check below expects exactly one line per case.
    Log::TakeRecorded();
    struct Case {
        std::string text;
        const char* recorded;
    };
    // The explicit length of 8 keeps the embedded nul, where a plain literal would stop.
    const Case cases[] = {
        {"plain words\tand a tab", "plain words\tand a tab"},
        {"two\nlines", "two\\nlines"},
        {"windows\r\nending", "windows\\r\\nending"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
        {"caf\xc3\xa9 \xe2\x86\x92 kept", "caf\xc3\xa9 \xe2\x86\x92 kept"},
    };
    for (const Case& c : cases) {
        Log::Error(c.text);
    }
    const auto lines = Log::TakeRecorded();
    Log::SetEcho(true);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, cases[i].recorded);
    }
}

}  // namespace
}  // namespace lockhaul
