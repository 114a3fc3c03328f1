/*
 * Chooses the assets folder by listing the possible places in order and taking the first whose
 * contents look right. FindForThisProcess gathers the two folders that depend on the running
 * process, Candidates makes the list and Find tests it.
 */
#include "platform/app/asset_folder.hpp"

#include <SDL.h>

namespace lockhaul {
namespace {

bool HoldsAssets(const std::filesystem::path& folder) {
    // The error_code overloads answer false for a missing or unreadable path, so a bad candidate
    // is passed over instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(folder / "app.json", ec) &&
           std::filesystem::is_directory(folder / "scenes", ec);
}

}  // namespace

std::vector<std::filesystem::path> AssetFolder::Candidates(
    const std::filesystem::path& executableFolder, const std::filesystem::path& workingFolder) {
    std::vector<std::filesystem::path> candidates;
    // An empty folder is skipped because "assets" joined to it would be a relative path, putting
    // the working directory ahead of the source tree.
    if (!executableFolder.empty()) {
        candidates.push_back(executableFolder / "assets");
        candidates.push_back((executableFolder / LOCKHAUL_INSTALLED_ASSETS_DIR).lexically_normal());
    }
    candidates.push_back(LOCKHAUL_ASSETS_DIR);
    if (!workingFolder.empty()) {
        candidates.push_back(workingFolder / "assets");
    }
    return candidates;
}

std::filesystem::path AssetFolder::Find(const std::vector<std::filesystem::path>& candidates) {
    for (const std::filesystem::path& candidate : candidates) {
        if (HoldsAssets(candidate)) {
            return candidate;
        }
    }
    return LOCKHAUL_ASSETS_DIR;
}

std::filesystem::path AssetFolder::FindForThisProcess() {
    std::filesystem::path executableFolder;
    if (char* base = SDL_GetBasePath()) {
        executableFolder = base;
        SDL_free(base);
    }
    std::error_code ec;
    const std::filesystem::path workingFolder = std::filesystem::current_path(ec);
    return Find(Candidates(executableFolder, ec ? std::filesystem::path() : workingFolder));
}

}  // namespace lockhaul
