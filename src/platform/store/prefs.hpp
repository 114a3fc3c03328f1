#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/store/storage.hpp"

namespace lockhaul {

/// The stored settings: a durable key-value store of 32-bit integers and byte strings. Keys and
/// string values are arbitrary bytes. A key holds one type at a time; a write of the other type
/// replaces it, and a read of the other type gives the default. A write on a settings file is
/// durable when it returns true; one the file does not take (disk full, read-only, locked) is
/// logged once, still read back in this run, and saved with the next write that gets through.
/// Until `Open` (and after `Close`) the store lives in memory. Main thread only.
class Prefs {
public:
    /// What a key holds, for tools that show a value with its type.
    enum class Type { Absent, Int, String, Other };

    Prefs() = delete;

    /// The integer stored under `key`; `defaultValue` when absent, a string, or outside 32 bits
    /// (the last logged as an error).
    static int GetInt(std::string_view key, int defaultValue);
    /// As GetInt with the default 0.
    static int GetInt(std::string_view key);
    /// Stores `value` under `key`, replacing a string. True when it is kept as the storage
    /// promises (on disk for Storage::File); false when it is held for this run only. Callers
    /// may ignore it: the store logs the failure, never throws.
    static bool SetInt(std::string_view key, int value);
    /// The string stored under `key`; `defaultValue` when absent or an integer.
    static std::string GetString(std::string_view key, std::string_view defaultValue);
    /// As GetString with the empty default.
    static std::string GetString(std::string_view key);
    /// Stores the bytes of `value` under `key`, replacing an integer; the result as SetInt.
    static bool SetString(std::string_view key, std::string_view value);
    /// True when `key` holds a value of either type.
    static bool HasKey(std::string_view key);

    /// Opens or creates "<folder>/settings.db", creating the folder, and claims the folder
    /// against other copies of the game. A damaged or unreadable file is moved aside (logged as
    /// an error) and a fresh one made; a healthy read-only one is read and kept (logged). Storage
    /// says where writes go from now on: File, or (each logged) ReadOnly, Unsaved or InUse.
    static Storage Open(const std::filesystem::path& folder);
    /// Puts the store in a fresh, empty in-memory database (for tests).
    static void OpenInMemory();
    /// Closes the file; later calls use a fresh in-memory database.
    static void Close();
    /// The database file in use, or an empty path when the store is in memory.
    static std::filesystem::path DatabasePath();
    /// Where writes go now.
    static Storage CurrentStorage();
    /// What `key` holds; Other for a value no getter returns (hand-edited, out of range).
    static Type TypeOf(std::string_view key);
};

}  // namespace lockhaul
