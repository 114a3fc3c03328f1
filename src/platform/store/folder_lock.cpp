/*
 * Claims a folder by keeping an exclusive flock on an open descriptor of it; closing that
 * descriptor is what gives the claim up.
 */
#include "platform/store/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lockhaul {

FolderLock::Result FolderLock::Take(const std::filesystem::path& folder, std::string& error) {
    // Released first, so a failed call leaves nothing held, not even the earlier folder.
    Release();
    // Close-on-exec: a program the game starts (a browser for a link) must not hold the claim.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may overwrite errno.
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) {
            error = "another copy of the game is using it";
            return Result::HeldElsewhere;
        }
        error = std::strerror(code);
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Taken;
}

void FolderLock::Release() {
    if (fd_ >= 0) {
        ::close(fd_);
        // A second Release, or the destructor, then closes nothing.
        fd_ = -1;
    }
}

}  // namespace lockhaul
