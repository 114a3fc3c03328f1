/*
 * Exercises the Prefs key-value store through its public calls: defaults for absent keys, exact
 * round trips of integers and byte strings, replacement across types, and behaviour when the file
 * cannot be made, holds odd rows or refuses a write. The fixture opens the store in its own
 * temporary folder and closes it afterwards. Reopen and WriteRaw close and open it again mid-test,
 * so that what is read next comes from the file. Taking error lines also removes them from the
 * shared log, so each check covers just the steps since the last one.
 */
#include "platform/store/prefs.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "support/log_lines.hpp"
#include "support/temp_folder.hpp"

namespace lockhaul {
namespace {

using testing::TempFolder;

// The length is passed because building a string from a bare pointer stops at the first NUL:
// Bytes("a\0b\0", 4) keeps all four bytes.
std::string Bytes(const char* data, size_t size) {
    return std::string(data, size);
}

// Since 131 is odd, each run of 256 steps passes through all byte values, NUL included; step 2,
// for example, gives 262 % 256 = 6. The largest product is about 393 million, which fits an int.
std::string LongText() {
    std::string text;
    for (int i = 0; text.size() < 3'000'000; ++i) {
        text += static_cast<char>(i * 131 % 256);
    }
    return text;
}

struct StringCase {
    std::string key;
    std::string value;
};

// The tests write the whole list before reading any of it back, so the keys must differ from each
// other. They must also differ from those in kIntCases, because one test stores both lists
// together.
std::vector<StringCase> StringCases() {
    return {
        {"PlayerName", "Ana"},
        {"Single space", " "},
        {"Empty value", ""},
        {"", "empty key"},
        {"Quotes", "it's a \"quoted\" name"},
        {"'; DROP TABLE settings; --", "Robert'); DROP TABLE settings; --"},
        {"NulInValue", Bytes("a\0b\0", 4)},
        {Bytes("nul\0key", 7), "value of a key with a NUL"},
        {"NotUtf8", "\xff\xfe\x80\xc3\x28"},
        {"\xc0\xaf\x01\x7f", "key not in UTF-8"},
        {"Unicode", "Zo\xc3\xab \xe2\x9c\x93 \xf0\x9f\x9a\x9a"},
        {"Percent", "%s %d %n"},
        {"Long", LongText()},
        {std::string(5000, 'k'), "long key"},
    };
}

struct IntCase {
    const char* key;
    int value;
};

// The values next to the limits catch a range check that is off by one.
constexpr IntCase kIntCases[] = {
    {"Zero", 0},
    {"One", 1},
    {"MinusOne", -1},
    {"Coins", 200},
    {"Debt", -1500},
    {"Max", INT_MAX},
    {"Min", INT_MIN},
    {"NearMax", INT_MAX - 1},
    {"NearMin", INT_MIN + 1},
};

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);
        // What the first open logged is dropped here, so a test counts only its own lines.
        Log::TakeRecorded();
    }
    void TearDown() override {
        Prefs::Close();
        Log::TakeRecorded();
        Log::SetEcho(true);
    }

    // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
    void Reopen() {
        Prefs::Close();
        ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);
    }

    static std::vector<std::string> ErrorLines() {
        return testing::TakeLogLines(Log::Level::Error);
    }

    // Writes a row straight through SQLite, as a hand edit of the file would.
    void WriteRaw(const std::string& sql) {
        // The store is closed first, so it holds no connection while the file is edited, and the
        // open at the end reads the edited rows afresh.
        Prefs::Close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder_.path() / "settings.db").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // The text is copied before SQLite's buffer is freed. The result is checked only after the
        // close, so a failing statement does not leave the connection open.
        const std::string message = error != nullptr ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
        ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);
        Log::TakeRecorded();
    }

    TempFolder folder_;
};

TEST_F(PrefsTest, AbsentKeysGiveTheDefaults) {
    // Two different defaults for one key show that a default is returned and not stored.
    EXPECT_EQ(Prefs::GetInt("TotalLevels", 15), 15);
    EXPECT_EQ(Prefs::GetInt("TotalLevels", -3), -3);
    EXPECT_EQ(Prefs::GetInt("TotalLevels"), 0);
    EXPECT_EQ(Prefs::GetString("PlayerName", " "), " ");
    EXPECT_EQ(Prefs::GetString("PlayerName", Bytes("a\0b", 3)), Bytes("a\0b", 3));
    EXPECT_EQ(Prefs::GetString("PlayerName"), "");
    EXPECT_FALSE(Prefs::HasKey("TotalLevels"));
    EXPECT_FALSE(Prefs::HasKey("PlayerName"));
    EXPECT_EQ(Prefs::TypeOf("PlayerName"), Prefs::Type::Absent);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(PrefsTest, IntegersReadBackExactlyIncludingTheExtremes) {
    for (const IntCase& c : kIntCases) {
        Prefs::SetInt(c.key, c.value);
    }
    for (const IntCase& c : kIntCases) {
        SCOPED_TRACE(c.key);
        // 12345 is not among the stored values, so a default returned by mistake cannot pass. The
        // call without a default could not show this for Zero, where both answers are 0.
        EXPECT_EQ(Prefs::GetInt(c.key, 12345), c.value);
        EXPECT_EQ(Prefs::GetInt(c.key), c.value);
        EXPECT_TRUE(Prefs::HasKey(c.key));
        EXPECT_EQ(Prefs::TypeOf(c.key), Prefs::Type::Int);
    }
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(PrefsTest, StringsAndKeysAreStoredByteForByte) {
    const std::vector<StringCase> cases = StringCases();
    for (const StringCase& c : cases) {
        Prefs::SetString(c.key, c.value);
    }
    for (const StringCase& c : cases) {
        // The key is cut to 40 bytes and escaped, since one key is 5000 bytes long and others hold
        // unprintable bytes.
        SCOPED_TRACE(::testing::PrintToString(c.key.substr(0, 40)));
        EXPECT_TRUE(Prefs::HasKey(c.key));
        EXPECT_EQ(Prefs::TypeOf(c.key), Prefs::Type::String);
        const std::string read = Prefs::GetString(c.key, "default");
        // The sizes are compared on their own so that a failure shows two numbers. The contents go
        // through EXPECT_TRUE so that three million bytes are not printed.
        EXPECT_EQ(read.size(), c.value.size());
        EXPECT_TRUE(read == c.value);
        EXPECT_TRUE(Prefs::GetString(c.key) == c.value);
    }
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(PrefsTest, KeysDifferingInAnyByteAreDifferentKeys) {
    // A key cut at a NUL would turn "a\0" into "a" and "\0a" into the empty key. The stored number
    // is the index plus 100, so a wrong reading names the key that overwrote it: 102 means the
    // third.
    const std::string keys[] = {"a", "A", Bytes("a\0", 2), Bytes("\0a", 2), "a ", " a", ""};
    for (size_t i = 0; i < std::size(keys); ++i) {
        Prefs::SetInt(keys[i], static_cast<int>(i) + 100);
    }
    for (size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(Prefs::GetInt(keys[i]), static_cast<int>(i) + 100) << "key " << i;
    }
    EXPECT_FALSE(Prefs::HasKey("b"));
}

TEST_F(PrefsTest, AWriteReplacesTheValueAndItsType) {
    Prefs::SetInt("Key", 5);
    Prefs::SetInt("Key", 6);
    EXPECT_EQ(Prefs::GetInt("Key"), 6);

    Prefs::SetString("Key", "text");
    // Asking for the other type gives the default and, as the last line of this test checks, logs
    // no error.
    EXPECT_EQ(Prefs::GetInt("Key", 42), 42);
    EXPECT_EQ(Prefs::GetInt("Key"), 0);
    EXPECT_EQ(Prefs::GetString("Key", "default"), "text");
    EXPECT_EQ(Prefs::TypeOf("Key"), Prefs::Type::String);
    EXPECT_TRUE(Prefs::HasKey("Key"));

    Prefs::SetInt("Key", 7);
    EXPECT_EQ(Prefs::GetString("Key", "default"), "default");
    EXPECT_EQ(Prefs::GetString("Key"), "");
    EXPECT_EQ(Prefs::GetInt("Key", 42), 7);
    EXPECT_EQ(Prefs::TypeOf("Key"), Prefs::Type::Int);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(PrefsTest, AnEmptyViewIsAnEmptyKeyOrValue) {
    // A default string_view has a null data pointer, and SQLite binds a null pointer as NULL, not
    // as an empty value. The store has to keep the two apart.
    Prefs::SetString(std::string_view{}, std::string_view{});
    EXPECT_TRUE(Prefs::HasKey(""));
    EXPECT_EQ(Prefs::TypeOf(std::string_view{}), Prefs::Type::String);
    EXPECT_EQ(Prefs::GetString("", "default"), "");
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(PrefsTest, NumericLookingStringsStayStrings) {
    Prefs::SetString("Digits", "12");
    Prefs::SetString("Blank", "");
    EXPECT_EQ(Prefs::GetInt("Digits", -1), -1);
    EXPECT_EQ(Prefs::GetString("Digits"), "12");
    EXPECT_TRUE(Prefs::HasKey("Blank"));
    EXPECT_EQ(Prefs::GetString("Blank", "default"), "");
}

TEST_F(PrefsTest, AZeroIntegerStillCountsAsPresent) {
    // Presence must follow from the row and not from the value, because 0 is also what an absent
    // key reads as.
    Prefs::SetInt("StartAnim", 0);
    EXPECT_TRUE(Prefs::HasKey("StartAnim"));
    Reopen();
    EXPECT_TRUE(Prefs::HasKey("StartAnim"));
}

TEST_F(PrefsTest, ValuesSurviveCloseAndReopen) {
    const std::vector<StringCase> cases = StringCases();
    for (const StringCase& c : cases) {
        Prefs::SetString(c.key, c.value);
    }
    for (const IntCase& c : kIntCases) {
        Prefs::SetInt(c.key, c.value);
    }
    // The second write changes the type too, so after reopening only the integer may be left.
    Prefs::SetString("Replaced", "first");
    Prefs::SetInt("Replaced", 3);

    Reopen();
    EXPECT_TRUE(ErrorLines().empty());
    for (const StringCase& c : cases) {
        EXPECT_TRUE(Prefs::GetString(c.key, "default") == c.value)
            << ::testing::PrintToString(c.key.substr(0, 40));
    }
    for (const IntCase& c : kIntCases) {
        EXPECT_EQ(Prefs::GetInt(c.key, 12345), c.value) << c.key;
    }
    EXPECT_EQ(Prefs::GetInt("Replaced"), 3);
    EXPECT_EQ(Prefs::GetString("Replaced", "default"), "default");
}

TEST_F(PrefsTest, DatabasePathNamesTheFileWhileOpen) {
    EXPECT_EQ(Prefs::DatabasePath(), std::filesystem::absolute(folder_.path() / "settings.db"));
    EXPECT_TRUE(std::filesystem::is_regular_file(Prefs::DatabasePath()));
    Prefs::Close();
    EXPECT_TRUE(Prefs::DatabasePath().empty());
}

TEST_F(PrefsTest, WithoutAnOpenFileTheStoreLivesInMemory) {
    Prefs::SetInt("OnFile", 1);
    // With no file open the store still takes writes, but in a separate memory store that does not
    // show the file's keys.
    Prefs::Close();

    EXPECT_FALSE(Prefs::HasKey("OnFile"));
    Prefs::SetInt("InMemory", 9);
    EXPECT_EQ(Prefs::GetInt("InMemory"), 9);
    EXPECT_TRUE(Prefs::DatabasePath().empty());

    // This starts an empty memory store, so the value set just above is gone, while the file
    // opened next still has its own.
    Prefs::OpenInMemory();
    EXPECT_FALSE(Prefs::HasKey("InMemory"));

    ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);
    EXPECT_EQ(Prefs::GetInt("OnFile"), 1);
    EXPECT_FALSE(Prefs::HasKey("InMemory"));
}

TEST_F(PrefsTest, OpenCreatesMissingFolders) {
    const std::filesystem::path nested = folder_.path() / "a" / "b" / "data";
    // Open is called here while the fixture's store is still open, so it also has to switch from
    // one folder to another.
    ASSERT_EQ(Prefs::Open(nested), Storage::File);
    Prefs::SetString("PlayerName", "Lee");
    Prefs::Close();
    EXPECT_TRUE(std::filesystem::is_regular_file(nested / "settings.db"));
    ASSERT_EQ(Prefs::Open(nested), Storage::File);
    EXPECT_EQ(Prefs::GetString("PlayerName"), "Lee");
}

TEST_F(PrefsTest, AFolderThatCannotBeMadeFallsBackToMemoryWithAnError) {
    // A regular file in the middle of the path stops the folder from being made even for a user
    // whom permission bits do not hold back.
    const std::filesystem::path blocker = folder_.path() / "plain-file";
    testing::WriteBytes(blocker, "not a folder");
    EXPECT_EQ(Prefs::Open(blocker / "data"), Storage::Unsaved);
    const std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find((blocker / "data").string()), std::string::npos) << errors[0];
    EXPECT_TRUE(Prefs::DatabasePath().empty());
    Prefs::SetInt("Music", 0);
    EXPECT_EQ(Prefs::GetInt("Music", 1), 0);
    EXPECT_EQ(testing::ReadBytes(blocker), "not a folder");
}

// The value is pasted into the SQL as it stands, and shown is the text that the error line must
// contain.
struct RawIntCase {
    const char* sqlValue;
    const char* shown;
    friend void PrintTo(const RawIntCase& c, std::ostream* os) { *os << c.sqlValue; }
};

class PrefsRawIntTest : public PrefsTest, public ::testing::WithParamInterface<RawIntCase> {};

TEST_P(PrefsRawIntTest, AnOutOfRangeIntegerGivesTheDefaultWithAnError) {
    // SQLite does not treat a text and a blob as equal even when their bytes match, so the key is
    // cast to the blob form the store looks up.
    WriteRaw(std::string("INSERT INTO settings VALUES(CAST('TotalCoins' AS BLOB), ") +
             GetParam().sqlValue + ")");
    // Cutting the number to 32 bits would give believable wrong values: 4294967296 would read as 0
    // and 2147483648 as INT_MIN.
    EXPECT_EQ(Prefs::GetInt("TotalCoins", 77), 77);
    const std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"TotalCoins\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().shown), std::string::npos) << errors[0];
    EXPECT_EQ(Prefs::GetInt("TotalCoins"), 0);
    // The row still counts as present, but its type is Other, since it can be read neither as an
    // int nor as a string. The SetInt below replaces it with a usable value.
    EXPECT_TRUE(Prefs::HasKey("TotalCoins"));
    EXPECT_EQ(Prefs::TypeOf("TotalCoins"), Prefs::Type::Other);

    Prefs::SetInt("TotalCoins", 200);
    EXPECT_EQ(Prefs::GetInt("TotalCoins"), 200);
}

// The first two values lie one step outside the int range on either side, and the last two are the
// limits of SQLite's 64-bit integers.
INSTANTIATE_TEST_SUITE_P(Values, PrefsRawIntTest,
                         ::testing::Values(RawIntCase{"2147483648", "2147483648"},
                                           RawIntCase{"-2147483649", "-2147483649"},
                                           RawIntCase{"4294967296", "4294967296"},
                                           RawIntCase{"9223372036854775807", "9223372036854775807"},
                                           RawIntCase{"-9223372036854775808",
                                                      "-9223372036854775808"}),
                         [](const ::testing::TestParamInfo<RawIntCase>& param) {
                             // Stable names (the default prints the case's pointers).
                             return "Case" + std::to_string(param.index);
                         });

TEST_F(PrefsTest, HandEditedRowsOfOtherKindsAreReadSafely) {
    WriteRaw(
        "INSERT INTO settings VALUES(CAST('Edge' AS BLOB), 2147483647);"
        "INSERT INTO settings VALUES(CAST('Real' AS BLOB), 1.5);"
        "INSERT INTO settings VALUES(CAST('Text' AS BLOB), 'typed as text')");
    // INT_MAX is the last value accepted, so it must come back without an error line.
    EXPECT_EQ(Prefs::GetInt("Edge"), INT_MAX);
    EXPECT_TRUE(ErrorLines().empty());

    EXPECT_EQ(Prefs::GetInt("Real", 4), 4);
    EXPECT_EQ(Prefs::GetString("Real", "d"), "d");
    const std::vector<std::string> errors = ErrorLines();
    // A real number is neither type, so each of the two reads gives its default and logs a line of
    // its own.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("\"Real\""), std::string::npos) << errors[0];

    EXPECT_EQ(Prefs::GetString("Text"), "typed as text");
    EXPECT_EQ(Prefs::GetInt("Text", 4), 4);
}

TEST_F(PrefsTest, AFailingWriteIsReportedLoggedOnceAndReadBackInTheRun) {
    // A true result means the value was saved; this row is the one the dropped table takes with
    // it.
    EXPECT_TRUE(Prefs::SetInt("Sound", 1));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Prefs::DatabasePath().c_str(), &other), SQLITE_OK);
    // Dropping the table through a second connection leaves a valid database in which the store's
    // next statements fail.
    ASSERT_EQ(sqlite3_exec(other, "DROP TABLE settings", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    const std::string oddKey = Bytes("Odd\0\n\"key", 9);
    EXPECT_FALSE(Prefs::SetString(oddKey, "value"));
    EXPECT_FALSE(Prefs::SetInt("Music", 0));
    // Values that could not be saved are held for the rest of the run and answered from there.
    EXPECT_EQ(Prefs::GetString(oddKey), "value");
    EXPECT_EQ(Prefs::GetInt("Music", 1), 0);
    EXPECT_EQ(Prefs::TypeOf("Music"), Prefs::Type::Int);
    // Sound was saved before the drop and is not among the held values, so its read goes to the
    // file, fails and gives the default 5.
    EXPECT_EQ(Prefs::GetInt("Sound", 5), 5);
    EXPECT_FALSE(Prefs::HasKey("Sound"));
    std::vector<std::string> errors = ErrorLines();
    // The two failed writes share the first line. GetInt and HasKey on Sound add one line each.
    ASSERT_EQ(errors.size(), 3u) << "one line for both failed writes, one per failed read";
    // An unprintable key is shown escaped, on one line.
    EXPECT_NE(errors[0].find(R"("Odd\x00\x0a\"key")"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("no such table"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("\"Sound\""), std::string::npos) << errors[1];

    Prefs::Close();
    errors = ErrorLines();
    // Closing is the last chance to report the held values, so it logs how many were lost: the odd
    // key and Music make 2.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("2 changes could not be saved"), std::string::npos) << errors[0];
}

TEST_F(PrefsTest, WritesToAFileReportSavedAndToMemoryAsAsked) {
    EXPECT_EQ(Prefs::CurrentStorage(), Storage::File);
    EXPECT_TRUE(Prefs::SetInt("TotalCoins", 200));
    EXPECT_TRUE(Prefs::SetString("PlayerName", "Ann"));
    Prefs::OpenInMemory();
    EXPECT_EQ(Prefs::CurrentStorage(), Storage::Memory);
    EXPECT_TRUE(Prefs::SetInt("TotalCoins", 400)) << "memory was asked for: kept as asked";
    EXPECT_TRUE(ErrorLines().empty());
}

}  // namespace
}  // namespace lockhaul
