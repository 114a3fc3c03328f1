#pragma once

#include <filesystem>
#include <vector>

namespace lockhaul {

/// Finds the game's assets folder when the game starts, so that a copied or installed build runs
/// wherever it lies, not only beside the source tree it was built from.
class AssetFolder {
public:
    AssetFolder() = delete;

    /// The folders tried, in order: "assets" beside the executable, the install prefix's data
    /// folder (as `cmake --install` lays it out, relative to the executable), the source tree the
    /// build came from, and "assets" in the working directory.
    static std::vector<std::filesystem::path> Candidates(
        const std::filesystem::path& executableFolder, const std::filesystem::path& workingFolder);
    /// The first candidate that holds the game's assets (an app.json and a scenes folder); the
    /// source tree's folder when none does, so the error names the place a developer expects.
    static std::filesystem::path Find(const std::vector<std::filesystem::path>& candidates);
    /// Find over the candidates of this process (the executable's folder from SDL_GetBasePath).
    static std::filesystem::path FindForThisProcess();
};

}  // namespace lockhaul
