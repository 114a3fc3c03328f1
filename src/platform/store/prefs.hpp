#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lockhaul {

/// The stored settings: a durable key-value store of 32-bit integers and byte strings. Keys and
/// string values are arbitrary bytes. A key holds one type at a time; a write of the other type
/// replaces it, and a read of the other type gives the default. Every write is durable when it
/// returns. Until `Open` succeeds (and after `Close`) the store lives in memory. Main thread only.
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
    /// Stores `value` under `key`, replacing a string; a failed write is logged, never thrown.
    static void SetInt(std::string_view key, int value);
    /// The string stored under `key`; `defaultValue` when absent or an integer.
    static std::string GetString(std::string_view key, std::string_view defaultValue);
    /// As GetString with the empty default.
    static std::string GetString(std::string_view key);
    /// Stores the bytes of `value` under `key`, replacing an integer; a failed write is logged.
    static void SetString(std::string_view key, std::string_view value);
    /// True when `key` holds a value of either type.
    static bool HasKey(std::string_view key);

    /// Opens or creates "<folder>/settings.db", creating the folder. A damaged or unreadable file
    /// is moved aside (logged as an error) and a fresh one made. False, with the store in memory,
    /// only when no file can be made at all.
    static bool Open(const std::filesystem::path& folder);
    /// Puts the store in a fresh, empty in-memory database (for tests).
    static void OpenInMemory();
    /// Closes the file; later calls use a fresh in-memory database.
    static void Close();
    /// The database file in use, or an empty path when the store is in memory.
    static std::filesystem::path DatabasePath();
    /// What `key` holds; Other for a value no getter returns (hand-edited, out of range).
    static Type TypeOf(std::string_view key);
};

}  // namespace lockhaul
