#pragma once

#include <filesystem>
#include <string>

namespace lockhaul {

/// An exclusive claim on a folder for as long as it is held, so that two copies of the game never
/// write one settings file at once. It is an flock(2) on the folder itself: no lock file is left
/// behind, and the kernel releases it when the holder ends, even by SIGKILL.
class FolderLock {
public:
    enum class Result { Taken, HeldElsewhere, Failed };

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    /// Claims `folder` (releasing any folder held before) without waiting; `error` says why on
    /// HeldElsewhere and Failed.
    Result Take(const std::filesystem::path& folder, std::string& error);
    /// Gives the claim up; nothing when none is held.
    void Release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace lockhaul
