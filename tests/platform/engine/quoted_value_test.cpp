/*
 * Checks that values quoted in messages stay bounded: text is cut in length on a whole character,
 * JSON in both length and depth, and each cut is marked by three dots.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/engine/quoted_value.hpp"

namespace lockhaul {
namespace {

TEST(QuotedValueTest, TextIsCutOnACharacterBoundaryAndKeptOnOneLine) {
    const std::string longAscii(kMaxQuotedBytes + 20, 'a');
    // Two-byte characters placed so that the byte limit falls inside one of them.
    const std::string longAccented = "x" + [] {
        std::string s;
        for (size_t i = 0; i < kMaxQuotedBytes; ++i) {
            s += "\xc3\xa9";
        }
        return s;
    }();
    struct Case {
        std::string text;
        std::string quoted;
    };
    // In the accented row, x plus kMaxQuotedBytes - 2 bytes is one short of the limit, because
    // half a character is dropped. This expects an even limit: the pairs start at odd offsets. The
    // quotes and dots come on top of the limit.
    const Case cases[] = {
        {"plain", "'plain'"},
        {"two\nlines\r", "'two\\nlines\\r'"},
        {longAscii, "'" + std::string(kMaxQuotedBytes, 'a') + "'..."},
        {longAccented, "'x" + longAccented.substr(1, kMaxQuotedBytes - 1 - 1) + "'..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuotedText(c.text), c.quoted);
    }
}

TEST(QuotedValueTest, JsonIsCutInLengthAndDepth) {
    // Parsed, not built: copying a value this deep would itself recurse 100,000 levels.
    const nlohmann::json deep =
        nlohmann::json::parse(std::string(100000, '[') + std::string(100000, ']'));
    nlohmann::json wide = nlohmann::json::array();
    for (int i = 0; i < 100000; ++i) {
        wide.push_back(i);
    }
    struct Case {
        nlohmann::json value;
        std::string quoted;
    };
    // Unlike in QuotedText, the opening quote counts toward the limit here, leaving
    // kMaxQuotedBytes - 1 letters.
    const Case cases[] = {
        {nlohmann::json::parse(R"({"a": [1, 2.5, "x\ny"], "b": null})"),
         R"({"a":[1,2.5,"x\ny"],"b":null})"},
        {nlohmann::json(std::string(500, 'z')),
         "\"" + std::string(kMaxQuotedBytes - 1, 'z') + "..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuotedJson(c.value), c.quoted);
    }
    // Five levels are shown and their brackets are still closed after the cut.
    EXPECT_EQ(QuotedJson(deep), "[[[[[...]]]]]");
    const std::string quotedWide = QuotedJson(wide);
    // The 3 extra bytes are the dots.
    EXPECT_LE(quotedWide.size(), kMaxQuotedBytes + 3);
    EXPECT_EQ(quotedWide.substr(0, 8), "[0,1,2,3");
}

}  // namespace
}  // namespace lockhaul
