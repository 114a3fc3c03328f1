#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/store/folder_lock.hpp"
#include "platform/store/storage.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace lockhaul {

/// One SQLite connection holding the settings table, with its cached statements. It claims the
/// data folder, opens and checks the database file, moves a damaged one aside, opens a read-only
/// one for reading only, and turns every SQLite failure into an error line in the engine log.
/// Writes the file does not take are held in memory, seen by reads, and saved with the next write
/// that gets through. Main thread only.
class SqliteStore {
public:
    /// What a key holds.
    enum class Type { Absent, Int, String, Other };

    SqliteStore() = default;
    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    /// Opens or creates `folder`/settings.db (creating the folder); a damaged file is moved aside
    /// and replaced by a fresh one, a read-only one is read and left as it is. Anything but File
    /// leaves writes kept for this run only (see Storage).
    Storage Open(const std::filesystem::path& folder);
    /// Replaces the current database by an empty in-memory one.
    void OpenInMemory();
    /// Closes the database (a last try at saving held writes first); the next operation starts a
    /// fresh in-memory one.
    void Close();
    /// The file in use, or an empty path while in memory or closed.
    const std::filesystem::path& DatabasePath() const { return path_; }
    /// Where writes go now.
    Storage storage() const { return storage_; }

    /// The stored integer, or `defaultValue` when absent, not an integer or outside 32 bits.
    int ReadInt(std::string_view key, int defaultValue);
    /// The stored string, or `defaultValue` when absent or not a string.
    std::string ReadString(std::string_view key, std::string_view defaultValue);
    /// True when the key holds a value of any type.
    bool Has(std::string_view key);
    /// What the key holds (for tools that show a value with its type).
    Type TypeOf(std::string_view key);
    /// Stores an integer under `key`, replacing whatever the key held. True when it is kept as the
    /// storage promises (on disk for File); false when it is held for this run only.
    bool WriteInt(std::string_view key, int value);
    /// Stores the bytes of `value` under `key`, as WriteInt.
    bool WriteString(std::string_view key, std::string_view value);

private:
    enum class OpenResult { Ok, Damaged, ReadOnly, Unavailable };
    enum class Access { ReadWrite, ReadOnly, Immutable };
    using HeldValue = std::variant<int, std::string>;
    using ValueView = std::variant<int, std::string_view>;

    Storage OpenClaimed(const std::filesystem::path& file);
    Storage FallBackToMemory(Storage storage);
    void OpenMemoryDatabase();
    OpenResult OpenFile(const std::filesystem::path& file, Access access, std::string& reason);
    OpenResult CheckAndPrepare(bool existed, Access access, std::string& reason);
    bool Prepare(std::string& reason);
    void CloseConnection();
    void EnsureOpen();
    bool ReplaceDamaged(const std::filesystem::path& file, const std::string& reason);
    int StepLookup(sqlite3_stmt* statement, std::string_view key);
    const HeldValue* FindHeld(std::string_view key) const;
    bool Write(std::string_view key, ValueView value);
    int Upsert(std::string_view key, ValueView value);
    int UpsertWithHeld(std::string_view key, ValueView value);
    void Hold(std::string_view key, ValueView value);
    void SaveHeldBeforeClosing();
    bool ReportFailure(int rc, std::string_view action, std::string_view key);
    bool ReportWriteFailure(int rc, std::string_view key);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* exists_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::filesystem::path path_;
    Storage storage_ = Storage::Memory;
    FolderLock folderLock_;
    // Writes not yet on disk, newest value per key.
    std::map<std::string, HeldValue, std::less<>> held_;
    // While writes keep failing only the first failure is logged, not one line per write.
    bool failing_ = false;
};

}  // namespace lockhaul
