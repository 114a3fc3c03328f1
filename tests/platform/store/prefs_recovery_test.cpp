/*
 * Puts damaged, foreign or misplaced data where the store expects settings.db, then checks that
 * Prefs moves it aside, logs where it went and carries on with an empty file. The parameterised
 * test takes the bytes of one DamageCase, opens the store twice and checks the folder and the
 * error log after each open. The other tests cover repeated damage, a leftover -wal file, a folder
 * in the file's place, a healthy file and damage done under an open store. Prefs and Log are
 * process-wide, so the fixture closes the one and drains the other around each test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/store/prefs.hpp"
#include "support/log_lines.hpp"
#include "support/temp_folder.hpp"

namespace lockhaul {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The bytes of a healthy settings file holding enough data to span many pages.
std::string RealDatabaseBytes() {
    TempFolder scratch;
    EXPECT_EQ(Prefs::Open(scratch.path()), Storage::File);
    // The values alone come to 300 * 500 = 150,000 bytes, so the ranges that the damage cases cut
    // or overwrite lie well inside the file.
    for (int i = 0; i < 300; ++i) {
        Prefs::SetString("Key" + std::to_string(i),
                         std::string(500, static_cast<char>('a' + i % 26)));
    }
    // Closing first brings rows still held in a write-ahead log into settings.db, the one file
    // whose bytes are returned.
    Prefs::Close();
    return ReadBytes(scratch.path() / "settings.db");
}

// The bytes of a valid SQLite file made by running `sql` on an empty database.
std::string SqliteFileBytes(const std::string& sql) {
    TempFolder scratch;
    const std::filesystem::path file = scratch.path() / "other.db";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return ReadBytes(file);
}

// The state starts from the same number on each call, so failures repeat and a shorter result is a
// prefix of a longer one. The arithmetic is unsigned because its overflow wraps by definition.
std::string Garbage(size_t size) {
    std::string bytes;
    unsigned state = 12345;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 16);
    }
    return bytes;
}

// The bytes come from a function, so databases are built inside the running test and not while the
// tests are being registered.
struct DamageCase {
    const char* name;
    std::function<std::string()> bytes;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<DamageCase> DamageCases() {
    return {
        {"Garbage", [] { return Garbage(8192); }},
        {"Text", [] { return std::string("Music=1\nSound=0\n"); }},
        {"HeaderOnly", [] { return RealDatabaseBytes().substr(0, 100); }},
        {"TruncatedToFewBytes", [] { return RealDatabaseBytes().substr(0, 50); }},
        {"TruncatedToHalf",
         [] {
             // The header survives and still describes the full file, so only the missing pages
             // give the damage away.
             const std::string bytes = RealDatabaseBytes();
             return bytes.substr(0, bytes.size() / 2);
         }},
        {"PagesOverwritten",
         [] {
             // Bytes 4096 to 12287 are replaced one for one. The length and the SQLite header stay
             // as they were, so a check of those alone would pass this file.
             std::string bytes = RealDatabaseBytes();
             return bytes.replace(4096, 8192, Garbage(8192));
         }},
        {"OtherTables",
         [] { return SqliteFileBytes("CREATE TABLE scores(name TEXT, points INT)"); }},
        {"WrongColumns",
         [] {
             // This is a sound SQLite file and carries a version number, so the column names and
             // types have to be looked at to reject it.
             return SqliteFileBytes(
                 "CREATE TABLE settings(name TEXT PRIMARY KEY, number INT); PRAGMA user_version=1");
         }},
        {"UnknownVersion",
         [] {
             return SqliteFileBytes(
                 "CREATE TABLE settings(key BLOB PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT "
                 "ROWID; PRAGMA user_version=7");
         }},
    };
}

class PrefsRecoveryTest : public ::testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::TakeRecorded();
    }
    void TearDown() override {
        // TearDown runs before folder_ is destroyed, so the store has let go of its file by then.
        Prefs::Close();
        Log::TakeRecorded();
        Log::SetEcho(true);
    }

    static std::vector<std::string> ErrorLines() {
        return testing::TakeLogLines(Log::Level::Error);
    }

    // Every file in the folder whose name starts with "settings.db.damaged-".
    std::vector<std::filesystem::path> MovedFiles() const {
        std::vector<std::filesystem::path> moved;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            const std::string name = entry.path().filename().string();
            // Calling rfind with position 0 tests for a prefix. The -wal and -shm companions are
            // left out, so one moved database counts once.
            if (name.rfind("settings.db.damaged-", 0) == 0 &&
                name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos) {
                moved.push_back(entry.path());
            }
        }
        return moved;
    }

    std::filesystem::path File() const { return folder_.path() / "settings.db"; }

    TempFolder folder_;
};

TEST_P(PrefsRecoveryTest, ADamagedFileIsMovedAsideAndTheGameGoesOnWithDefaults) {
    // Several cases open and close Prefs themselves to make their bytes, so this must come before
    // the test's own Open. The drain after it drops whatever that work logged.
    const std::string damaged = GetParam().bytes();
    Log::TakeRecorded();
    WriteBytes(File(), damaged);

    ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);

    const std::vector<std::filesystem::path> moved = MovedFiles();
    ASSERT_EQ(moved.size(), 1u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary content.
    EXPECT_TRUE(ReadBytes(moved[0]) == damaged) << "the moved file must keep its bytes";
    const std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::filesystem::absolute(moved[0]).string()), std::string::npos)
        << errors[0];

    EXPECT_EQ(Prefs::GetInt("UnlockedLevelsCount", 1), 1);
    // Key1 is in the database that several cases are cut from, so its absence shows that the new
    // file starts empty.
    EXPECT_FALSE(Prefs::HasKey("Key1"));
    Prefs::SetInt("UnlockedLevelsCount", 4);
    Prefs::SetString("PlayerName", "Sam");
    Prefs::Close();

    // The second open must accept the replacement file: no new error, still one moved file, and
    // the values written above.
    ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);
    EXPECT_TRUE(ErrorLines().empty());
    EXPECT_EQ(MovedFiles().size(), 1u);
    EXPECT_EQ(Prefs::GetInt("UnlockedLevelsCount", 1), 4);
    EXPECT_EQ(Prefs::GetString("PlayerName"), "Sam");
}

INSTANTIATE_TEST_SUITE_P(Damage, PrefsRecoveryTest, ::testing::ValuesIn(DamageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& param) {
                             return std::string(param.param.name);
                         });

// A plain TEST_F has no parameter, so these tests reuse the fixture under a suite name of their
// own and must not call GetParam().
class PrefsRecoveryOnceTest : public PrefsRecoveryTest {};

TEST_F(PrefsRecoveryOnceTest, EveryDamagedFileIsKeptUnderItsOwnName) {
    const std::string first = Garbage(1000);
    const std::string second = "second damaged file";
    WriteBytes(File(), first);
    ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);
    Prefs::Close();
    WriteBytes(File(), second);
    ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);

    const std::vector<std::filesystem::path> moved = MovedFiles();
    ASSERT_EQ(moved.size(), 2u);
    // Directory order is unspecified, so both lists are sorted before they are compared.
    std::vector<std::string> contents = {ReadBytes(moved[0]), ReadBytes(moved[1])};
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected = {first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(contents == expected);
    EXPECT_EQ(ErrorLines().size(), 2u);
}

TEST_F(PrefsRecoveryOnceTest, ALeftoverLogMovesWithTheDamagedFile) {
    const std::string wal = Garbage(4000);
    WriteBytes(File(), "not a database at all");
    WriteBytes(folder_.path() / "settings.db-wal", wal);

    ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);
    const std::vector<std::filesystem::path> moved = MovedFiles();
    ASSERT_EQ(moved.size(), 1u);
    // The log keeps the moved file's name plus "-wal", which is the name SQLite looks for beside a
    // database.
    EXPECT_TRUE(ReadBytes(moved[0].string() + "-wal") == wal);
    Prefs::SetInt("Music", 0);
    EXPECT_EQ(Prefs::GetInt("Music", 1), 0);
}

TEST_F(PrefsRecoveryOnceTest, AFolderInPlaceOfTheFileIsMovedAside) {
    // This makes settings.db itself a directory, with content that has to survive the move.
    std::filesystem::create_directories(File() / "inside");
    WriteBytes(File() / "inside" / "note", "kept");

    ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);
    const std::vector<std::filesystem::path> moved = MovedFiles();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ReadBytes(moved[0] / "inside" / "note"), "kept");
    EXPECT_EQ(ErrorLines().size(), 1u);
    Prefs::SetInt("Sound", 0);
    EXPECT_EQ(Prefs::GetInt("Sound", 1), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(File()));
}

TEST_F(PrefsRecoveryOnceTest, AHealthyFileIsNeverMoved) {
    ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);
    Prefs::SetInt("TotalCoins", 400);
    Prefs::Close();
    // Each run reads what the last one wrote: 400, 401, then 402. A file wrongly replaced would
    // give 0.
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);
        EXPECT_EQ(Prefs::GetInt("TotalCoins"), 400 + run);
        Prefs::SetInt("TotalCoins", 401 + run);
        Prefs::Close();
    }
    EXPECT_TRUE(MovedFiles().empty());
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(PrefsRecoveryOnceTest, DamageFoundWhileRunningIsMovedAsideAndTheWriteKept) {
    ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);
    // 200 * 300 = 60,000 bytes of values reach past offset 45,056, where the overwriting below
    // ends.
    for (int i = 0; i < 200; ++i) {
        Prefs::SetString("Key" + std::to_string(i), std::string(300, 'x'));
    }
    // Another connection moves everything into the main file, then its pages are overwritten.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // While pages are still in the write-ahead log, SQLite reads them from there and would not see
    // damage in the main file.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    // Opening without O_TRUNC changes the same file in place, so the store's open connection meets
    // the garbage.
    const int fd = open(File().c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string garbage = Garbage(4096 * 10);
    ASSERT_EQ(pwrite(fd, garbage.data(), garbage.size(), 4096),
              static_cast<ssize_t>(garbage.size()));
    close(fd);

    Prefs::SetInt("TotalCoins", 200);

    const std::vector<std::string> errors = ErrorLines();
    // The order matters: first the failed write with its key, then the move with the new path.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("\"TotalCoins\""), std::string::npos) << errors[0];
    const std::vector<std::filesystem::path> moved = MovedFiles();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NE(errors[1].find(moved[0].string()), std::string::npos) << errors[1];
    EXPECT_EQ(ReadBytes(moved[0]).substr(4096, garbage.size()), garbage);
    EXPECT_EQ(Prefs::GetInt("TotalCoins"), 200);
    EXPECT_FALSE(Prefs::HasKey("Key1"));
    Prefs::Close();
    // Reopening shows that the value reached the new file and was not just held in memory.
    ASSERT_EQ(Prefs::Open(folder_.path()), Storage::File);
    EXPECT_EQ(Prefs::GetInt("TotalCoins"), 200);
    EXPECT_TRUE(ErrorLines().empty());
}

}  // namespace
}  // namespace lockhaul
