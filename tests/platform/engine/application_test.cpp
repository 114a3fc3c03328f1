/*
 * Tests three small engine services: which addresses Application::OpenURL accepts, how quality
 * levels are selected, and how Random repeats itself from a seed. All of them keep their state in
 * static functions, so each test first puts that state where it needs it by draining the opened
 * addresses, setting a level or seeding.
 */
#include <gtest/gtest.h>

#include "platform/engine/application.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/random.hpp"

namespace lockhaul {
namespace {

// Accepted addresses are recorded, and each TakeOpenedUrls call collects what the last OpenURL
// left. The call before the loop drops entries from earlier tests.
TEST(ApplicationTest, OnlyPlainHttpsAddressesAreOpened) {
    Log::SetEcho(false);
    Application::TakeOpenedUrls();
    struct Case {
        const char* url;
        bool opened;
    };
    // The scheme must be lower-case https, and a host is made of dot-separated labels: empty ones,
    // a hyphen at either end, underscores and non-ASCII bytes are refused. A colon after the host
    // needs a numeric port in range, so 8443 passes and 99999, above 65535, does not.
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=com.example.app", true},
        {"https://example.com", true},
        {"http://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n", false},
        {"https://user@evil.example/", false},
        {"HTTPS://example.com", false},
        {"", false},
        {"https://./", false},
        {"https://../privacy", false},
        {"https://example..com/", false},
        {"https://.example.com/", false},
        {"https://example.com./", false},
        {"https://-example.com/", false},
        {"https://example-.com/", false},
        {"https://ex_ample.com/", false},
        {"https://\xd0\xb5xample.com/", false},  // a Cyrillic letter that looks like 'e'
        {"https://xn--xample-2of.com/", true},
        {"https://[::1]/", false},
        {"https://example.com:8443/a", true},
        {"https://example.com:/a", false},
        {"https://example.com:99999/", false},
        {"https://example.com:80x/", false},
        {"https://a.b-c.d9/x?y#z", true},
    };
    for (const Case& c : cases) {
        Application::OpenURL(c.url);
        const auto opened = Application::TakeOpenedUrls();
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.url;
    }
    Log::SetEcho(true);
}

TEST(ApplicationTest, QualityLevelsAreRealAndOutOfRangeIsRefused) {
    Log::SetEcho(false);
    // An assertion, because indices 1 and 3 are read below.
    ASSERT_GE(Application::QualityLevels().size(), 4u);
    Application::SetQualityLevel(3);
    EXPECT_EQ(Application::GetQualityLevel(), 3);
    EXPECT_TRUE(Application::CurrentQuality().shadows);
    // Valid indices are 0 to 3, so 4 is the first one past the end. Neither bad call may disturb
    // the current level 3.
    Application::SetQualityLevel(4);
    Application::SetQualityLevel(-1);
    EXPECT_EQ(Application::GetQualityLevel(), 3);
    Application::SetQualityLevel(1);
    EXPECT_FALSE(Application::CurrentQuality().shadows);
    EXPECT_LT(Application::QualityLevels()[1].drawDistance,
              Application::QualityLevels()[3].drawDistance);
    Log::SetEcho(true);
}

// Seeding again with 42 must replay all 200 draws. The fixed seed also makes the check for the
// lowest and highest value repeatable, since the same numbers come up in every run.
TEST(RandomTest, ASeedMakesTheSequenceReproducibleAndRangesExcludeTheMaximum) {
    Random::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 200; ++i) {
        first.push_back(Random::Range(0, 10));
    }
    Random::Seed(42);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(Random::Range(0, 10), first[static_cast<size_t>(i)]);
    }
    // Range(0, 10) must reach 9 and stop there.
    EXPECT_EQ(*std::max_element(first.begin(), first.end()), 9);
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 0);
    EXPECT_EQ(Random::Range(5, 5), 5) << "an empty range gives its minimum";
}

}  // namespace
}  // namespace lockhaul
