#include "platform/store/sqlite_store.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/engine/log.hpp"

namespace lockhaul {
namespace {

constexpr const char* kFileName = "settings.db";

// Written into the header's user_version when the table is made; any other value means a file this
// code did not make.
constexpr int kLayoutVersion = 1;

// Keys and values are bound as BLOBs so that every byte (NULs, invalid UTF-8) comes back as it went
// in; the value column has no declared type, so SQLite keeps each value's own storage class and a
// key holds an INTEGER or a BLOB, one at a time.
constexpr const char* kCreateTable =
    "CREATE TABLE settings(key BLOB PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

// Companion files SQLite keeps beside the database. They belong to the file they were written for,
// so they move with it: a stale WAL left behind would be replayed into the fresh database.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// A second copy of the game is kept out by the folder lock, but another program (a desktop tool)
// may still hold the write lock for a while; past this the write is held and retried later.
constexpr int kBusyTimeoutMs = 1000;

// Logged keys are shown escaped and cut short: they are arbitrary bytes and the log is one line
// each.
constexpr size_t kMaxLoggedKeyBytes = 80;

std::string Quoted(std::string_view key) {
    std::string out = "\"";
    size_t shown = 0;
    for (char c : key) {
        if (shown++ == kMaxLoggedKeyBytes) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

// SQLite reads a null pointer as SQL NULL even with a length of 0, so empty keys and values get a
// real (empty) buffer.
int BindBytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
    static const char kEmpty = 0;
    const char* data = bytes.empty() ? &kEmpty : bytes.data();
    return sqlite3_bind_blob64(statement, index, data, bytes.size(), SQLITE_STATIC);
}

std::string BytesOfColumn(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    if (data == nullptr || size <= 0) {
        return {};
    }
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Resets a cached statement when a read or write is done with it, whichever way it leaves.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    ~ResetOnExit() { sqlite3_reset(statement_); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* statement_;
};

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Faults of permission, not of content: the file or its folder cannot be written (or the WAL's
// companions cannot be made there). A healthy file with these is read, never moved aside.
bool IsReadOnlyFault(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
           primary == SQLITE_AUTH;
}

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string ErrorText(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_errcode(db) == rc) {
        return sqlite3_errmsg(db);
    }
    return sqlite3_errstr(rc);
}

// Runs one statement and returns its first column of its first row as text ("" when none).
int QueryText(sqlite3* db, const char* sql, std::string& result) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return rc;
    }
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        result.clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return rc;
}

// Picks "<file>.damaged-<unix time>", then "-1", "-2"... until neither it nor a companion exists.
std::filesystem::path FreeDamagedName(const std::filesystem::path& file) {
    const std::string base = file.string() + ".damaged-" + std::to_string(std::time(nullptr));
    for (int n = 0;; ++n) {
        std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
        std::error_code ec;
        bool taken = std::filesystem::exists(std::filesystem::symlink_status(candidate, ec));
        for (const char* suffix : kCompanionSuffixes) {
            taken = taken || std::filesystem::exists(
                                 std::filesystem::symlink_status(candidate + suffix, ec));
        }
        if (!taken) {
            return candidate;
        }
    }
}

// "file:" URI of an absolute path, with every byte outside the unreserved set percent-escaped,
// so that no name can carry URI parameters of its own.
std::string FileUri(const std::filesystem::path& file, const char* parameters) {
    std::string uri = "file:";
    for (const char c : file.native()) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '/' || byte == '-' ||
                           byte == '_' || byte == '.' || byte == '~';
        if (plain) {
            uri += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", byte);
            uri += hex;
        }
    }
    return uri + "?" + parameters;
}

bool PathExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

SqliteStore::~SqliteStore() {
    CloseConnection();
}

Storage SqliteStore::Open(const std::filesystem::path& folder) {
    Close();
    std::error_code ec;
    // An absolute name can never be taken for an SQLite URI ("file:...").
    std::filesystem::path absoluteFolder = std::filesystem::absolute(folder, ec);
    if (ec) {
        absoluteFolder = folder;
    }
    const std::filesystem::path file = absoluteFolder / kFileName;
    std::filesystem::create_directories(absoluteFolder, ec);
    if (ec) {
        Log::Error("Stored settings: cannot create the folder " + absoluteFolder.string() + " (" +
                   ec.message() + "); running on defaults that will not be kept");
        return FallBackToMemory(Storage::Unsaved);
    }
    std::string error;
    if (folderLock_.Take(absoluteFolder, error) == FolderLock::Result::HeldElsewhere) {
        Log::Error("Stored settings: " + absoluteFolder.string() + " is in use (" + error +
                   "); nothing there is read or written");
        return FallBackToMemory(Storage::InUse);
    }
    // A folder that cannot be locked at all (a file system without flock) is used unlocked.
    return OpenClaimed(file);
}

Storage SqliteStore::OpenClaimed(const std::filesystem::path& file) {
    std::string reason;
    OpenResult result = OpenFile(file, Access::ReadWrite, reason);
    if (result == OpenResult::ReadOnly) {
        std::string readOnlyReason;
        result = OpenFile(file, Access::ReadOnly, readOnlyReason);
        if (result == OpenResult::Ok) {
            storage_ = Storage::ReadOnly;
            Log::Error("Stored settings: " + file.string() + " cannot be written (" + reason +
                       "); playing on with what it holds, but changes will not be saved");
            return storage_;
        }
        // Neither writable nor readable: as good as damaged.
        result = OpenResult::Damaged;
        reason = readOnlyReason;
    }
    if (result == OpenResult::Damaged) {
        if (!ReplaceDamaged(file, reason)) {
            return FallBackToMemory(Storage::Unsaved);
        }
        result = OpenFile(file, Access::ReadWrite, reason);
    }
    if (result != OpenResult::Ok) {
        Log::Error("Stored settings: cannot open " + file.string() + " (" + reason +
                   "); running on defaults that will not be kept");
        return FallBackToMemory(Storage::Unsaved);
    }
    storage_ = Storage::File;
    return storage_;
}

Storage SqliteStore::FallBackToMemory(Storage storage) {
    folderLock_.Release();
    OpenMemoryDatabase();
    storage_ = storage;
    return storage_;
}

SqliteStore::OpenResult SqliteStore::OpenFile(const std::filesystem::path& file, Access access,
                                              std::string& reason) {
    CloseConnection();
    const bool existed = PathExists(file);
    int rc = SQLITE_OK;
    if (access == Access::ReadWrite) {
        rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    } else if (access == Access::ReadOnly) {
        rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    } else {
        // In a read-only folder a WAL file cannot be read the usual way (its shared-memory index
        // cannot be made); nothing else can write there either, so the file is read as it lies.
        rc = sqlite3_open_v2(FileUri(file, "immutable=1").c_str(), &db_,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    }
    if (rc != SQLITE_OK) {
        reason = ErrorText(db_, rc);
        CloseConnection();
        if (access == Access::ReadWrite && existed && IsReadOnlyFault(rc)) {
            return OpenResult::ReadOnly;
        }
        return existed && !IsBusy(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
    }
    path_ = file;
    OpenResult result = CheckAndPrepare(existed, access, reason);
    if (result != OpenResult::Ok) {
        CloseConnection();
    }
    if (result == OpenResult::ReadOnly && access == Access::ReadOnly) {
        return OpenFile(file, Access::Immutable, reason);
    }
    if (result == OpenResult::ReadOnly && access == Access::Immutable) {
        result = OpenResult::Damaged;
    }
    return result;
}

SqliteStore::OpenResult SqliteStore::CheckAndPrepare(bool existed, Access access,
                                                     std::string& reason) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // The file may have been edited by hand: nothing stored in it (triggers, views, schema tricks)
    // gets to run code or write around the table on our behalf.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Until the file has passed its checks, closing must not checkpoint a WAL into it: a file that
    // is moved aside keeps the bytes it had.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const bool writable = access == Access::ReadWrite;

    auto fail = [&](int rc, std::string text) {
        reason = std::move(text);
        if (IsBusy(rc) || (rc & 0xff) == SQLITE_NOMEM) {
            return OpenResult::Unavailable;
        }
        if (existed && IsReadOnlyFault(rc)) {
            return OpenResult::ReadOnly;
        }
        return existed ? OpenResult::Damaged : OpenResult::Unavailable;
    };

    std::string text;
    int rc = QueryText(db_, "PRAGMA quick_check", text);
    if (rc != SQLITE_OK) {
        return fail(rc, ErrorText(db_, rc));
    }
    if (text != "ok") {
        return fail(SQLITE_CORRUPT, "failed its integrity check: " + text);
    }

    std::string version;
    std::string objects;
    rc = QueryText(db_, "PRAGMA user_version", version);
    if (rc == SQLITE_OK) {
        rc = QueryText(db_, "SELECT count(*) FROM sqlite_schema", objects);
    }
    if (rc != SQLITE_OK) {
        return fail(rc, ErrorText(db_, rc));
    }
    if (version == "0" && objects == "0") {
        if (!writable) {
            reason = "it is empty and cannot be written";
            return OpenResult::Unavailable;
        }
        const std::string create = std::string("BEGIN IMMEDIATE; ") + kCreateTable +
                                   "; PRAGMA user_version = " + std::to_string(kLayoutVersion) +
                                   "; COMMIT";
        rc = sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const std::string error = ErrorText(db_, rc);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(rc, error);
        }
    } else if (version == "0") {
        return fail(SQLITE_CORRUPT, "not a settings database: it holds other tables");
    } else if (version != std::to_string(kLayoutVersion)) {
        return fail(SQLITE_CORRUPT, "not a settings database: layout version " + version);
    } else {
        std::string columns;
        rc = QueryText(db_,
                       "SELECT group_concat(name || ':' || pk, ',') FROM "
                       "(SELECT name, pk FROM pragma_table_info('settings') ORDER BY cid)",
                       columns);
        if (rc != SQLITE_OK) {
            return fail(rc, ErrorText(db_, rc));
        }
        if (columns != "key:1,value:0") {
            return fail(SQLITE_CORRUPT, "not a settings database: no settings table");
        }
    }

    if (writable) {
        // Durability: every write is its own autocommit transaction. In WAL mode with
        // synchronous=FULL each commit syncs the log before the write returns, so a write survives
        // a killed process and a power cut, at one sync per write (rollback-journal mode needs two
        // or more). Where WAL is unavailable SQLite stays in its rollback journal, which
        // synchronous=FULL makes durable too.
        rc = QueryText(db_, "PRAGMA journal_mode = WAL", text);
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            return fail(rc, ErrorText(db_, rc));
        }
        if (sqlite3_db_readonly(db_, "main") == 1) {
            return fail(SQLITE_READONLY, "the file is read-only");
        }
    }
    if (!Prepare(reason)) {
        return fail(SQLITE_ERROR, reason);
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::Ok;
}

bool SqliteStore::Prepare(std::string& reason) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&select_, "SELECT value FROM settings WHERE key = ?1"},
        {&exists_, "SELECT 1 FROM settings WHERE key = ?1"},
        {&upsert_,
         "INSERT INTO settings(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
    };
    for (const auto& [statement, sql] : statements) {
        const int rc =
            sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (rc != SQLITE_OK) {
            reason = ErrorText(db_, rc);
            return false;
        }
    }
    return true;
}

void SqliteStore::OpenInMemory() {
    Close();
    OpenMemoryDatabase();
}

void SqliteStore::OpenMemoryDatabase() {
    CloseConnection();
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK &&
        sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK) {
        std::string reason;
        if (Prepare(reason)) {
            return;
        }
        Log::Error("Stored settings: cannot prepare the in-memory store (" + reason + ")");
    } else {
        Log::Error("Stored settings: cannot create the in-memory store (" +
                   std::string(db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory") + ")");
    }
    CloseConnection();
}

void SqliteStore::Close() {
    SaveHeldBeforeClosing();
    CloseConnection();
    held_.clear();
    failing_ = false;
    folderLock_.Release();
    storage_ = Storage::Memory;
}

void SqliteStore::CloseConnection() {
    for (sqlite3_stmt** statement : {&select_, &exists_, &upsert_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    path_.clear();
}

void SqliteStore::EnsureOpen() {
    if (db_ == nullptr) {
        OpenMemoryDatabase();
    }
}

bool SqliteStore::ReplaceDamaged(const std::filesystem::path& file, const std::string& reason) {
    if (db_ != nullptr) {
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    CloseConnection();
    const std::filesystem::path moved = FreeDamagedName(file);
    std::error_code ec;
    std::filesystem::rename(file, moved, ec);
    if (ec) {
        Log::Error("Stored settings: " + file.string() + " is unreadable (" + reason +
                   ") and could not be moved aside (" + ec.message() +
                   "); running on defaults that will not be kept");
        return false;
    }
    for (const char* suffix : kCompanionSuffixes) {
        const std::filesystem::path companion = file.string() + suffix;
        if (PathExists(companion)) {
            std::filesystem::rename(companion, moved.string() + suffix, ec);
        }
    }
    Log::Error("Stored settings: " + file.string() + " is unreadable (" + reason +
               "); moved it to " + moved.string() + " and started afresh with defaults");
    return true;
}

int SqliteStore::StepLookup(sqlite3_stmt* statement, std::string_view key) {
    const int rc = BindBytes(statement, 1, key);
    return rc == SQLITE_OK ? sqlite3_step(statement) : rc;
}

const SqliteStore::HeldValue* SqliteStore::FindHeld(std::string_view key) const {
    if (held_.empty()) {
        return nullptr;
    }
    const auto it = held_.find(key);
    return it != held_.end() ? &it->second : nullptr;
}

int SqliteStore::ReadInt(std::string_view key, int defaultValue) {
    EnsureOpen();
    if (const HeldValue* held = FindHeld(key)) {
        const int* value = std::get_if<int>(held);
        return value != nullptr ? *value : defaultValue;
    }
    if (select_ == nullptr) {
        return defaultValue;
    }
    ResetOnExit reset(select_);
    const int rc = StepLookup(select_, key);
    if (rc == SQLITE_DONE) {
        return defaultValue;
    }
    if (rc != SQLITE_ROW) {
        ReportFailure(rc, "read", key);
        return defaultValue;
    }
    const int type = sqlite3_column_type(select_, 0);
    if (type == SQLITE_BLOB || type == SQLITE_TEXT) {
        return defaultValue;
    }
    if (type != SQLITE_INTEGER) {
        Log::Error("Stored settings: " + Quoted(key) + " holds neither an integer nor a string; " +
                   "using the default " + std::to_string(defaultValue));
        return defaultValue;
    }
    const int64_t value = sqlite3_column_int64(select_, 0);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        Log::Error("Stored settings: " + Quoted(key) + " holds " + std::to_string(value) +
                   ", outside the 32-bit integer range; using the default " +
                   std::to_string(defaultValue));
        return defaultValue;
    }
    return static_cast<int>(value);
}

std::string SqliteStore::ReadString(std::string_view key, std::string_view defaultValue) {
    EnsureOpen();
    if (const HeldValue* held = FindHeld(key)) {
        const std::string* value = std::get_if<std::string>(held);
        return value != nullptr ? *value : std::string(defaultValue);
    }
    if (select_ == nullptr) {
        return std::string(defaultValue);
    }
    ResetOnExit reset(select_);
    const int rc = StepLookup(select_, key);
    if (rc == SQLITE_ROW) {
        const int type = sqlite3_column_type(select_, 0);
        if (type == SQLITE_BLOB || type == SQLITE_TEXT) {
            return BytesOfColumn(select_, 0);
        }
        if (type != SQLITE_INTEGER) {
            Log::Error("Stored settings: " + Quoted(key) +
                       " holds neither an integer nor a string; using the default");
        }
    } else if (rc != SQLITE_DONE) {
        ReportFailure(rc, "read", key);
    }
    return std::string(defaultValue);
}

bool SqliteStore::Has(std::string_view key) {
    EnsureOpen();
    if (FindHeld(key) != nullptr) {
        return true;
    }
    if (exists_ == nullptr) {
        return false;
    }
    ResetOnExit reset(exists_);
    const int rc = StepLookup(exists_, key);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        ReportFailure(rc, "read", key);
    }
    return rc == SQLITE_ROW;
}

SqliteStore::Type SqliteStore::TypeOf(std::string_view key) {
    EnsureOpen();
    if (const HeldValue* held = FindHeld(key)) {
        return std::holds_alternative<int>(*held) ? Type::Int : Type::String;
    }
    if (select_ == nullptr) {
        return Type::Absent;
    }
    ResetOnExit reset(select_);
    const int rc = StepLookup(select_, key);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) {
            ReportFailure(rc, "read", key);
        }
        return Type::Absent;
    }
    switch (sqlite3_column_type(select_, 0)) {
        case SQLITE_INTEGER: {
            const int64_t value = sqlite3_column_int64(select_, 0);
            const bool fits = value >= std::numeric_limits<int>::min() &&
                              value <= std::numeric_limits<int>::max();
            return fits ? Type::Int : Type::Other;
        }
        case SQLITE_BLOB:
        case SQLITE_TEXT:
            return Type::String;
        default:
            return Type::Other;
    }
}

bool SqliteStore::WriteInt(std::string_view key, int value) {
    return Write(key, ValueView(value));
}

bool SqliteStore::WriteString(std::string_view key, std::string_view value) {
    return Write(key, ValueView(value));
}

bool SqliteStore::Write(std::string_view key, ValueView value) {
    EnsureOpen();
    if (storage_ != Storage::File && storage_ != Storage::Memory) {
        // Opening said why nothing can be saved; one line then, not one per write.
        Hold(key, value);
        return false;
    }
    // One retry: a database found damaged during the write is replaced by a fresh one first.
    for (int attempt = 0; attempt < 2 && upsert_ != nullptr; ++attempt) {
        const size_t heldBefore = held_.size();
        const int rc = heldBefore == 0 ? Upsert(key, value) : UpsertWithHeld(key, value);
        if (rc == SQLITE_DONE || rc == SQLITE_OK) {
            held_.clear();
            if (failing_) {
                failing_ = false;
                Log::Info("Stored settings: saving again (" + std::to_string(heldBefore) +
                          " held changes saved with " + Quoted(key) + ")");
            }
            return true;
        }
        if (!ReportWriteFailure(rc, key)) {
            break;
        }
    }
    // Held, so that this run still reads what it wrote; the next write that gets through saves it.
    Hold(key, value);
    return false;
}

int SqliteStore::Upsert(std::string_view key, ValueView value) {
    int rc = BindBytes(upsert_, 1, key);
    if (rc == SQLITE_OK) {
        rc = std::holds_alternative<int>(value)
                 ? sqlite3_bind_int(upsert_, 2, std::get<int>(value))
                 : BindBytes(upsert_, 2, std::get<std::string_view>(value));
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(upsert_);
    }
    sqlite3_reset(upsert_);
    return rc;
}

int SqliteStore::UpsertWithHeld(std::string_view key, ValueView value) {
    // One transaction, so the held writes and this one cost one sync and land together or not.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto it = held_.begin(); rc == SQLITE_OK && it != held_.end(); ++it) {
        if (it->first == key) {
            continue;
        }
        const ValueView heldValue = std::holds_alternative<int>(it->second)
                                        ? ValueView(std::get<int>(it->second))
                                        : ValueView(std::get<std::string>(it->second));
        rc = Upsert(it->first, heldValue);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (rc == SQLITE_OK) {
        rc = Upsert(key, value);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK && sqlite3_get_autocommit(db_) == 0) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
}

void SqliteStore::Hold(std::string_view key, ValueView value) {
    HeldValue held = std::holds_alternative<int>(value)
                         ? HeldValue(std::get<int>(value))
                         : HeldValue(std::string(std::get<std::string_view>(value)));
    const auto it = held_.find(key);
    if (it != held_.end()) {
        it->second = std::move(held);
    } else {
        held_.emplace(std::string(key), std::move(held));
    }
}

void SqliteStore::SaveHeldBeforeClosing() {
    if (held_.empty() || storage_ != Storage::File || upsert_ == nullptr) {
        return;
    }
    const auto last = std::prev(held_.end());
    const std::string key = last->first;
    const HeldValue value = last->second;
    const ValueView view = std::holds_alternative<int>(value)
                               ? ValueView(std::get<int>(value))
                               : ValueView(std::get<std::string>(value));
    const size_t count = held_.size();
    if (!Write(key, view)) {
        Log::Error("Stored settings: " + std::to_string(count) +
                   " changes could not be saved before closing and are lost");
    }
}

bool SqliteStore::ReportFailure(int rc, std::string_view action, std::string_view key) {
    const std::string error = ErrorText(db_, rc);
    Log::Error("Stored settings: could not " + std::string(action) + " " + Quoted(key) + " (" +
               error + ")");
    // Some failures (disk full, I/O) can leave the connection inside a transaction; end it so
    // the next write starts clean.
    if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (!IsDamage(rc) || path_.empty()) {
        return false;
    }
    const std::filesystem::path file = path_;
    if (!ReplaceDamaged(file, error)) {
        FallBackToMemory(Storage::Unsaved);
        return false;
    }
    std::string reason;
    if (OpenFile(file, Access::ReadWrite, reason) != OpenResult::Ok) {
        Log::Error("Stored settings: cannot open " + file.string() + " (" + reason +
                   "); running on defaults that will not be kept");
        FallBackToMemory(Storage::Unsaved);
        return false;
    }
    return true;
}

bool SqliteStore::ReportWriteFailure(int rc, std::string_view key) {
    if (IsDamage(rc)) {
        failing_ = true;
        return ReportFailure(rc, "store", key);
    }
    if (!failing_) {
        failing_ = true;
        Log::Error("Stored settings: could not store " + Quoted(key) + " (" + ErrorText(db_, rc) +
                   "); kept for this run and saved with the next write that gets through (further "
                   "failures are not logged until then)");
    }
    if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return false;
}

}  // namespace lockhaul
