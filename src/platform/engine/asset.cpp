/*
 * Finds asset files under one root folder and holds the shared asset cache. FindFile vets the name
 * with IsSafeName, then tries the extensions in the order given and returns the first regular
 * file, or an empty path with the error set. Root and cache are statics shared by the whole
 * process. SetRoot leaves the cache alone, so entries made under the old root stay until
 * ClearCache.
 */
#include "platform/engine/asset.hpp"

namespace lockhaul {
namespace {

std::filesystem::path& RootPath() {
    static std::filesystem::path root = LOCKHAUL_ASSETS_DIR;
    return root;
}

}  // namespace

const std::filesystem::path& Assets::Root() {
    return RootPath();
}
void Assets::SetRoot(std::filesystem::path root) {
    RootPath() = std::move(root);
}

// The key pairs type and name, so one name can have a separate entry for each type.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Assets::Cache() {
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
    return cache;
}

// This drops only the cache's own references; an asset still held through another shared_ptr lives
// on.
void Assets::ClearCache() {
    Cache().clear();
}

bool Assets::IsSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') {
        return false;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ' ' ||
                        c == '/';
        if (!ok) {
            return false;
        }
    }
    size_t start = 0;
    // Checking whole parts refuses "a/../b" and "a//b" but lets "a..b" through.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::filesystem::path Assets::FindFile(std::string_view folder, std::string_view name,
                                       std::initializer_list<std::string_view> extensions,
                                       std::string& error) {
    if (!IsSafeName(name)) {
        error = "'" + std::string(name) + "' is not a valid asset name";
        return {};
    }
    std::error_code ec;
    for (std::string_view extension : extensions) {
        std::filesystem::path candidate =
            Root() / folder / (std::string(name) + std::string(extension));
        // With an error code passed in, a failed lookup returns false instead of throwing, and the
        // next extension is tried.
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    error = "no asset '" + std::string(name) + "' in " + (Root() / folder).string();
    return {};
}

}  // namespace lockhaul
