#include "platform/app/launch_clock.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "support/case_names.hpp"

namespace lockhaul {
namespace {

struct StatCase {
    const char* line;
    std::optional<unsigned long long> startTicks;
};

void PrintTo(const StatCase& c, std::ostream* out) {
    *out << '"';
    for (const char* at = c.line; *at; ++at) {
        *out << (*at == '\n' ? "\\n" : std::string(1, *at));
    }
    *out << '"';
}

// Fields 3 to 21 stand before the start time; the name is field 2, in parentheses.
const std::string kBefore = " R 1 2 3 0 -1 4194304 101 0 0 0 0 0 0 0 20 0 1 0 ";
const std::string kAfter = " 3133440 417 18446744073709551615\n";

class LaunchClockStatTest : public ::testing::TestWithParam<StatCase> {};

TEST_P(LaunchClockStatTest, ReadsTheStartTimeField) {
    EXPECT_EQ(LaunchClock::StartTicks(GetParam().line), GetParam().startTicks) << GetParam().line;
}

const std::string kPlain = "3746 (lockhaul)" + kBefore + "2164823" + kAfter;
// A name of spaces and parentheses shifts every field when split naively.
const std::string kOddName = "3746 (a) b (c) 9 9)" + kBefore + "77" + kAfter;
const std::string kLastField = "3746 (x)" + kBefore + "5";
const std::string kCutShort = "3746 (x) R 1 2 3 0 -1 4194304";
const std::string kNotNumber = "3746 (x)" + kBefore + "12ab" + kAfter;
const std::string kNegative = "3746 (x)" + kBefore + "-4" + kAfter;
const std::string kNoName = "3746 lockhaul" + kBefore + "2164823" + kAfter;

INSTANTIATE_TEST_SUITE_P(
    Lines, LaunchClockStatTest,
    ::testing::Values(StatCase{kPlain.c_str(), 2164823ull}, StatCase{kOddName.c_str(), 77ull},
                      StatCase{kLastField.c_str(), 5ull}, StatCase{kCutShort.c_str(), std::nullopt},
                      StatCase{kNotNumber.c_str(), std::nullopt},
                      StatCase{kNegative.c_str(), std::nullopt},
                      StatCase{kNoName.c_str(), std::nullopt}, StatCase{"", std::nullopt}),
    testing::CaseIndexName());

TEST(LaunchClockTest, CountsFromTheProcessStartNotFromTheFirstCall) {
    // Loading this test program and registering its thousands of tests alone takes longer than
    // a millisecond, so a clock that started at its first reading would fail here.
    const double first = LaunchClock::MillisecondsSinceLaunch();
    EXPECT_GT(first, 1.0);
    EXPECT_LT(first, 10.0 * 60.0 * 1000.0);
    EXPECT_GE(LaunchClock::MillisecondsSinceLaunch(), first);
}

}  // namespace
}  // namespace lockhaul
