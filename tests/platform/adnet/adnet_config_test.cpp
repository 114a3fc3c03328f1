/*
 * Checks how the ad simulation's JSON settings are read, what happens to bad input, and that the
 * file shipped with the game is in order. Most tests give text straight to AdNetConfig::Parse,
 * which returns a config together with a list of errors, so that one bad entry costs only its own
 * value. The others write a temporary file and load it through the Simulator, where errors end up
 * in the log and the loaded config replaces the one the fixture set.
 */
#include "platform/adnet/adnet_config.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/adnet/adnet_test_fixture.hpp"

namespace lockhaul::adnet {
namespace {

class AdNetConfigTest : public AdNetTest {
protected:
    void TearDown() override {
        // Tests that only parse text leave no file behind; with an error code, remove reports
        // trouble there and does not throw.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        AdNetTest::TearDown();
    }

    std::filesystem::path Write(const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller opens the path. An existing file is overwritten from the start.
        std::ofstream(path_, std::ios::binary) << text;
        return path_;
    }

    // The process id keeps test processes that run at the same time from sharing a file. Tests
    // within one process do share it, so each one removes it.
    std::filesystem::path path_ = std::filesystem::path(::testing::TempDir()) /
                                  ("adnet_config_test_" + std::to_string(::getpid()) + ".json");
};

TEST_F(AdNetConfigTest, ReadsEveryEntry) {
    AdNetConfig::ParseResult result = AdNetConfig::Parse(R"({
        "seed": 42,
        "primary": {
            "interstitial": {"fill": 0.25, "loadDelaySeconds": 1.5, "failureMessage": "Busy"},
            "banner": {"fill": false, "loadDelaySeconds": 0},
            "rewarded": {"fill": true, "rewardType": "stars", "rewardAmount": 3,
                         "lengthSeconds": 2.5}
        },
        "video": {"placements": {"intro": {"readyDelaySeconds": 4, "showable": false,
                                           "lengthSeconds": 9}}}
    })");
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(result.errors.empty()) << result.errors.front();
    const AdNetConfig& c = result.config;
    EXPECT_EQ(c.seed, 42u);
    EXPECT_EQ(c.interstitial.fill, 0.25);
    EXPECT_EQ(c.interstitial.loadDelaySeconds, 1.5);
    EXPECT_EQ(c.interstitial.failureMessage, "Busy");
    // Fill may be a number or a boolean: false reads as 0 and true as 1.
    EXPECT_EQ(c.banner.fill, 0.0);
    EXPECT_EQ(c.banner.loadDelaySeconds, 0.0);
    // The banner entry gives no message, so this one is the default.
    EXPECT_EQ(c.banner.failureMessage, "No fill");
    EXPECT_EQ(c.rewarded.fill, 1.0);
    EXPECT_EQ(c.reward.type, "stars");
    EXPECT_EQ(c.reward.amount, 3.0);
    EXPECT_EQ(c.reward.lengthSeconds, 2.5);
    ASSERT_EQ(c.placements.size(), 1u) << "the file's placements replace the defaults";
    EXPECT_EQ(c.placements.at("intro").readyDelaySeconds, 4.0);
    EXPECT_FALSE(c.placements.at("intro").showable);
    EXPECT_EQ(c.placements.at("intro").lengthSeconds, 9.0);
}

TEST_F(AdNetConfigTest, EachBadEntryIsNamedAndKeepsItsDefault) {
    struct Case {
        const char* text;
        const char* entry;
    };
    // Each text holds exactly one bad entry: a wrong type, a value out of range or an unknown
    // name. A delay of 0 is accepted in the test above, but a length of 0 is not, and a placement
    // name may not contain a space.
    const Case cases[] = {
        {R"({"seed": -1})", "seed"},
        {R"({"seed": 1.5})", "seed"},
        {R"({"primary": []})", "primary"},
        {R"({"primary": {"banner": {"fill": "yes"}}})", "primary.banner.fill"},
        {R"({"primary": {"banner": {"fill": 1.5}}})", "primary.banner.fill"},
        {R"({"primary": {"interstitial": {"loadDelaySeconds": -1}}})",
         "primary.interstitial.loadDelaySeconds"},
        {R"({"primary": {"interstitial": {"failureMessage": 3}}})",
         "primary.interstitial.failureMessage"},
        {R"({"primary": {"rewarded": {"rewardAmount": "ten"}}})", "primary.rewarded.rewardAmount"},
        {R"({"primary": {"rewarded": {"lengthSeconds": 0}}})", "primary.rewarded.lengthSeconds"},
        {R"({"primary": {"interstitial": {"loadDelay": 2}}})", "primary.interstitial.loadDelay"},
        {R"({"adverts": {}})", "adverts"},
        {R"({"video": {"placements": {"video": {"showable": 1}}}})",
         "video.placements.video.showable"},
        {R"({"video": {"placements": {"video": 3}}})", "video.placements.video"},
        {R"({"video": {"placements": {"two words": {}}}})", "video.placements.two words"},
        {R"({"video": {"placements": "video"}})", "video.placements"},
    };
    const AdNetConfig defaults;
    for (const Case& c : cases) {
        AdNetConfig::ParseResult result = AdNetConfig::Parse(c.text);
        ASSERT_EQ(result.errors.size(), 1u) << c.text;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the error begins with the entry. The colon makes the whole path count: an error for
        // primary.banner.fill would not pass for primary.
        EXPECT_EQ(result.errors[0].rfind(std::string(c.entry) + ": ", 0), 0u)
            << c.text << " gave " << result.errors[0];
        EXPECT_EQ(result.config.seed, defaults.seed) << c.text;
        EXPECT_EQ(result.config.banner.fill, defaults.banner.fill) << c.text;
        EXPECT_EQ(result.config.interstitial.loadDelaySeconds,
                  defaults.interstitial.loadDelaySeconds)
            << c.text;
        EXPECT_EQ(result.config.reward.amount, defaults.reward.amount) << c.text;
    }
}

TEST_F(AdNetConfigTest, GoodEntriesBesideABadOneAreKept) {
    AdNetConfig::ParseResult result = AdNetConfig::Parse(
        R"({"primary": {"banner": {"fill": "often", "loadDelaySeconds": 2,
                                   "failureMessage": "X"}}})");
    ASSERT_EQ(result.errors.size(), 1u);
    // The fill is refused and stays at its default of 1, while the two values beside it are still
    // taken.
    EXPECT_EQ(result.config.banner.fill, 1.0);
    EXPECT_EQ(result.config.banner.loadDelaySeconds, 2.0);
    EXPECT_EQ(result.config.banner.failureMessage, "X");
}

TEST_F(AdNetConfigTest, BadFileLogsTheFileAndUsesTheDefaults) {
    struct Case {
        const char* name;
        const char* text;  // null: no file at all
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"not JSON", "{\"seed\": 3,"},
        {"not an object", "[1, 2]"},
        {"bad entry", R"({"seed": 3, "primary": {"banner": {"loadDelaySeconds": "soon"}}})"},
    };
    for (const Case& c : cases) {
        std::error_code ignored;
        // The path is shared by the cases, so a file from an earlier one must go before a case
        // that expects none.
        std::filesystem::remove(path_, ignored);
        if (c.text != nullptr) {
            Write(c.text);
        }
        Sim().LoadConfigFile(path_);
        std::vector<std::string> errors = ErrorLines();
        // Each case logs one error, whether the file is absent, unreadable as JSON or has one bad
        // value. Taking the lines empties the log for the next case.
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find(path_.string()), std::string::npos) << errors[0];
        // The fixture had set this delay to 0.5 s; the comparison is with a fresh AdNetConfig
        // instead, because a load starts from the defaults and not from the settings in force.
        EXPECT_EQ(Sim().Config().banner.loadDelaySeconds, AdNetConfig{}.banner.loadDelaySeconds)
            << c.name;
    }
}

TEST_F(AdNetConfigTest, LoadedFileDrivesTheSimulation) {
    Sim().LoadConfigFile(
        Write(R"({"video": {"placements": {"intro": {"readyDelaySeconds": 0}}}})"));
    EXPECT_TRUE(ErrorLines().empty());
    EXPECT_TRUE(Sim().SetVideoReady("intro", true).Succeeded());
    // The fixture's config had a placement of this name. The file lists only intro, and its list
    // replaces the old one as a whole.
    EXPECT_EQ(Sim().SetVideoReady("video", true).error, "no placement video");
}

TEST_F(AdNetConfigTest, ShippedFileIsClean) {
    std::ifstream file(std::filesystem::path(LOCKHAUL_ASSETS_DIR) / "adnet.json");
    ASSERT_TRUE(file) << "assets/adnet.json is missing";
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named text.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    AdNetConfig::ParseResult result = AdNetConfig::Parse(text);
    EXPECT_TRUE(result.errors.empty()) << result.errors.front();
    EXPECT_EQ(result.config.placements.count("video"), 1u);
    EXPECT_EQ(result.config.placements.count("rewardedVideo"), 1u);
    for (AdKind kind : {AdKind::Interstitial, AdKind::Banner, AdKind::Rewarded}) {
        // Shipped settings must fill each request and answer it after half a second to two
        // seconds.
        EXPECT_EQ(result.config.Primary(kind).fill, 1.0);
        EXPECT_GE(result.config.Primary(kind).loadDelaySeconds, 0.5);
        EXPECT_LE(result.config.Primary(kind).loadDelaySeconds, 2.0);
    }
}

}  // namespace
}  // namespace lockhaul::adnet
