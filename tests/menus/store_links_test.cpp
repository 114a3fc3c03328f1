/*
 * Covers how the store, developer and privacy pages are built from links.json and handed to the
 * platform to open. The page builders return an optional address and fill an error string, while
 * the static Open calls load the configuration themselves and either open the page or log an
 * error. The tests see the outcome through two static recorders, the opened addresses and the log,
 * which the fixture empties before each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "menus/store_links.hpp"
#include "platform/engine/application.hpp"
#include "platform/engine/log.hpp"
#include "support/case_names.hpp"
#include "support/temp_assets.hpp"

namespace lockhaul {
namespace {

class StoreLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
        Application::TakeOpenedUrls();
        // The identifier is static and outlives the test, so it is kept here for TearDown to put
        // back.
        previousIdentifier_ = Application::identifier();
    }
    void TearDown() override {
        Application::SetIdentifier(previousIdentifier_);
        Application::TakeOpenedUrls();
        Log::SetEcho(true);
    }
    // The fixture is built before SetUp and destroyed after TearDown, so the temporary assets last
    // for the whole test. A test that writes nothing has no links.json.
    testing::TempAssets assets;
    std::string previousIdentifier_;
};

TEST_F(StoreLinksTest, ShippedConfigurationBuildsTheThreePages) {
    // Reads the real assets/links.json, which the menu and the rate prompt use.
    Assets::SetRoot(LOCKHAUL_ASSETS_DIR);
    const StoreLinks links = StoreLinks::Load();
    std::string error;
    EXPECT_EQ(links.StorePage("com.a.b", error),
              "https://play.google.com/store/apps/details?id=com.a.b");
    // The account comes from the loaded file, so the check does not depend on a fixed name.
    // Comparing with the raw text also requires an account made only of characters that encoding
    // leaves unchanged.
    EXPECT_EQ(links.DeveloperPage(error),
              "https://play.google.com/store/apps/developer?id=" + links.developerAccount);
    EXPECT_TRUE(links.PrivacyPage(error).has_value()) << error;
    EXPECT_TRUE(Log::TakeRecorded().empty());
}

TEST_F(StoreLinksTest, StorePageUsesTheRunningAppsIdentifier) {
    assets.Write("links.json", R"({"storeHost": "store.example", "developerAccount": "Dev",
                                   "privacyAddress": "https://example.com/p"})");
    // Both rounds use the same file, so only the identifier, read when the page is opened, can
    // change the address.
    for (const std::string id : {"com.first.game", "org.second.app"}) {
        Application::SetIdentifier(id);
        StoreLinks::OpenStorePage();
        EXPECT_EQ(Application::TakeOpenedUrls(),
                  std::vector<std::string>{"https://store.example/store/apps/details?id=" + id});
    }
}

TEST_F(StoreLinksTest, QueryValuesAreEncoded) {
    StoreLinks links{"store.example", "Big & Small Games/\"x\"", "https://example.com/p"};
    std::string error;
    // A raw ampersand would end the id parameter and a raw # would start a fragment, so such
    // characters have to be escaped for the value to arrive whole.
    EXPECT_EQ(links.DeveloperPage(error),
              "https://store.example/store/apps/developer?id=Big%20%26%20Small%20Games%2F%22x%22");
    EXPECT_EQ(links.StorePage("a?b=c#d", error),
              "https://store.example/store/apps/details?id=a%3Fb%3Dc%23d");
    // Letters, digits and the marks - . _ ~ pass through. Other characters are escaped byte by
    // byte, so the two bytes C3 A9 become %C3%A9.
    EXPECT_EQ(StoreLinks::EncodeQueryValue("A-z0._~\xC3\xA9"), "A-z0._~%C3%A9");
    links.developerAccount.clear();
    EXPECT_FALSE(links.DeveloperPage(error).has_value());
    // The comparison is exact although the same string served the earlier calls, so a failure must
    // replace the text rather than append to it.
    EXPECT_EQ(error, "'developerAccount' is empty");
    EXPECT_FALSE(links.StorePage("", error).has_value());
    EXPECT_EQ(error, "the app has no package identifier");
}

// One unusable configuration and a fragment of the message it must cause. PrintTo makes the test
// output show that message instead of raw pointers.
struct BadLinks {
    const char* json;
    const char* expectedError;
    friend void PrintTo(const BadLinks& c, std::ostream* os) { *os << c.expectedError; }
};

class StoreLinksBadConfigTest : public StoreLinksTest,
                                public ::testing::WithParamInterface<BadLinks> {};

TEST_P(StoreLinksBadConfigTest, NothingIsOpenedAndAnErrorLineSaysWhy) {
    assets.Write("links.json", GetParam().json);
    Application::SetIdentifier("com.a.b");
    StoreLinks::OpenStorePage();
    StoreLinks::OpenDeveloperPage();
    StoreLinks::OpenPrivacyPage();
    EXPECT_TRUE(Application::TakeOpenedUrls().empty());
    // The three calls may log different reasons, so the expected text needs to be in just one
    // line, while each recorded line has to be an error.
    bool found = false;
    for (const Log::Line& line : Log::TakeRecorded()) {
        EXPECT_EQ(line.level, Log::Level::Error);
        found = found || line.text.find(GetParam().expectedError) != std::string::npos;
    }
    EXPECT_TRUE(found) << GetParam().expectedError;
}

// A row may break several fields but names one message; the second has an unusable host as well,
// yet looks for the privacyAddress error. The j delimiter is needed because alert(1) followed by a
// quote would end a plain raw string early.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreLinksBadConfigTest,
    ::testing::Values(BadLinks{R"j({"storeHost": "evil.example/x?", "developerAccount": "D",
                     "privacyAddress": "http://example.com"})j",
                               "'storeHost' is not a plain host name"},
                      BadLinks{R"j({"storeHost": "user@evil.example", "developerAccount": "D",
                     "privacyAddress": "javascript:alert(1)"})j",
                               "'privacyAddress' is not a plain https address"},
                      BadLinks{R"j({"storeHost": "-bad.example", "developerAccount": "",
                     "privacyAddress": "https://a b"})j",
                               "'storeHost' is not a plain host name"},
                      BadLinks{R"j([1, 2])j", "not a JSON object"},
                      BadLinks{R"j({"storeHost": 3})j", "'storeHost' must be a string"},
                      BadLinks{R"j({"developerAccount": "D"})j", "'privacyAddress' is missing"}),
    testing::CaseIndexName());

TEST_F(StoreLinksTest, MissingFileOpensNothing) {
    StoreLinks::OpenPrivacyPage();
    EXPECT_TRUE(Application::TakeOpenedUrls().empty());
    const auto lines = Log::TakeRecorded();
    // The next check reads the first line, so an empty log has to stop the test here.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].text.find("links.json: cannot be read"), std::string::npos);
}

TEST_F(StoreLinksTest, PlainHostNames) {
    EXPECT_TRUE(StoreLinks::IsPlainHost("play.google.com"));
    EXPECT_TRUE(StoreLinks::IsPlainHost("localhost"));
    // The entries cover empty labels between dots, a hyphen at either end of a label, and
    // characters that belong to a port, a path, a user part or an escape rather than to a bare
    // name.
    for (const char* bad :
         {"", ".", "a..b", "a.", "-a.b", "a-.b", "a b", "a:443", "a/b", "a@b", "a%2eb"}) {
        EXPECT_FALSE(StoreLinks::IsPlainHost(bad)) << bad;
    }
}

}  // namespace
}  // namespace lockhaul
