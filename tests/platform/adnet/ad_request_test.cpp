/*
 * Checks which flags an AdRequest holds after it is built and how Describe writes them out. The
 * requests come from chained Builder calls, and the texts are compared in full, spaces included.
 */
#include "platform/adnet/ad_request.hpp"

#include <string>

#include <gtest/gtest.h>

namespace lockhaul::adnet {
namespace {

struct DescribeCase {
    const char* name;
    AdRequest request;
    std::string expected;
};

TEST(AdNetRequest, DescribeWritesOnlyTheFlagsThatWereSet) {
    // Each flag brings its own leading space, so a plain request gives an empty text. Test devices
    // add up, while a later child-directed tag replaces the earlier one.
    const DescribeCase cases[] = {
        {"plain", AdRequest::Builder().Build(), ""},
        {"child false", AdRequest::Builder().TagForChildDirectedTreatment(false).Build(),
         " child-directed=false"},
        {"last tag wins",
         AdRequest::Builder()
             .TagForChildDirectedTreatment(false)
             .TagForChildDirectedTreatment(true)
             .Build(),
         " child-directed=true"},
        {"device then tag",
         AdRequest::Builder().AddTestDevice("ABC").TagForChildDirectedTreatment(false).Build(),
         " test-device=ABC child-directed=false"},
        {"two devices, empty one ignored",
         AdRequest::Builder().AddTestDevice("A").AddTestDevice("").AddTestDevice("B").Build(),
         " test-device=A test-device=B"},
    };
    for (const DescribeCase& c : cases) {
        EXPECT_EQ(c.request.Describe(), c.expected) << c.name;
    }
}

TEST(AdNetRequest, DefaultRequestIsPlain) {
    AdRequest request;
    EXPECT_TRUE(request.TestDevices().empty());
    // Unset is a state of its own: a tag set to false has a value and is written out.
    EXPECT_FALSE(request.ChildDirected().has_value());
}

}  // namespace
}  // namespace lockhaul::adnet
