/*
 * Forwards static settings calls to one process-wide SqliteStore, which owns the connection, the
 * folder claim and the writes still held in memory. Callers share that state, so Open,
 * OpenInMemory or Close switches the database under all later reads and writes. Nothing is cached
 * here.
 */
#include "platform/store/prefs.hpp"

#include "platform/store/sqlite_store.hpp"

namespace lockhaul {
namespace {

// A function-local instance so that the first use, even from a static initialiser, finds it made.
SqliteStore& Store() {
    static SqliteStore store;
    return store;
}

}  // namespace

int Prefs::GetInt(std::string_view key, int defaultValue) {
    return Store().ReadInt(key, defaultValue);
}

int Prefs::GetInt(std::string_view key) {
    // A stored 0 and an absent key look alike here; HasKey tells them apart.
    return Store().ReadInt(key, 0);
}

bool Prefs::SetInt(std::string_view key, int value) {
    return Store().WriteInt(key, value);
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().ReadString(key, defaultValue);
}

std::string Prefs::GetString(std::string_view key) {
    return Store().ReadString(key, "");
}

bool Prefs::SetString(std::string_view key, std::string_view value) {
    return Store().WriteString(key, value);
}

bool Prefs::HasKey(std::string_view key) {
    return Store().Has(key);
}

Storage Prefs::Open(const std::filesystem::path& folder) {
    return Store().Open(folder);
}

void Prefs::OpenInMemory() {
    Store().OpenInMemory();
}

void Prefs::Close() {
    Store().Close();
}

std::filesystem::path Prefs::DatabasePath() {
    return Store().DatabasePath();
}

Storage Prefs::CurrentStorage() {
    return Store().storage();
}

Prefs::Type Prefs::TypeOf(std::string_view key) {
    // Mapped by name, so the two enums need not share an order. A stored integer of 3000000000 is
    // past 2147483647 and arrives as Other, though HasKey is true for it.
    switch (Store().TypeOf(key)) {
        case SqliteStore::Type::Absent:
            return Type::Absent;
        case SqliteStore::Type::Int:
            return Type::Int;
        case SqliteStore::Type::String:
            return Type::String;
        case SqliteStore::Type::Other:
            break;
    }
    return Type::Other;
}

}  // namespace lockhaul
