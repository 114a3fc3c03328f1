#pragma once

#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace lockhaul {

/// One SQLite connection holding the settings table, with its cached statements. It opens and
/// checks the database file, moves a damaged one aside, and turns every SQLite failure into an
/// error line in the engine log. Main thread only.
class SqliteStore {
public:
    /// What a key holds.
    enum class Type { Absent, Int, String, Other };

    SqliteStore() = default;
    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    /// Opens or creates `folder`/settings.db (creating the folder); a damaged file is moved aside
    /// and replaced by a fresh one. False, with an in-memory database in its place, when even a
    /// fresh file cannot be made.
    bool Open(const std::filesystem::path& folder);
    /// Replaces the current database by an empty in-memory one.
    void OpenInMemory();
    /// Closes the database; the next operation starts a fresh in-memory one.
    void Close();
    /// The file in use, or an empty path while in memory or closed.
    const std::filesystem::path& DatabasePath() const { return path_; }

    /// The stored integer, or `defaultValue` when absent, not an integer or outside 32 bits.
    int ReadInt(std::string_view key, int defaultValue);
    /// The stored string, or `defaultValue` when absent or not a string.
    std::string ReadString(std::string_view key, std::string_view defaultValue);
    /// True when the key holds a value of any type.
    bool Has(std::string_view key);
    /// What the key holds (for tools that show a value with its type).
    Type TypeOf(std::string_view key);
    /// Stores an integer under `key`, replacing whatever the key held.
    void WriteInt(std::string_view key, int value);
    /// Stores the bytes of `value` under `key`, replacing whatever the key held.
    void WriteString(std::string_view key, std::string_view value);

private:
    enum class OpenResult { Ok, Damaged, Unavailable };

    OpenResult OpenFile(const std::filesystem::path& file, std::string& reason);
    OpenResult CheckAndPrepare(bool existed, std::string& reason);
    bool Prepare(std::string& reason);
    void CloseConnection();
    void EnsureOpen();
    bool ReplaceDamaged(const std::filesystem::path& file, const std::string& reason);
    int StepLookup(sqlite3_stmt* statement, std::string_view key);
    template <typename BindValue>
    void Write(std::string_view key, BindValue bindValue);
    bool ReportFailure(int rc, std::string_view action, std::string_view key);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* exists_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::filesystem::path path_;
};

}  // namespace lockhaul
