/*
 * Holds an exclusive flock on a file in the data folder for as long as the returned object lives.
 * The open descriptor is the lock, so the caller must keep the object; the file's content and
 * existence mean nothing.
 */
#include "engine/storage/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& dir, std::string& why) {
    const std::filesystem::path file = dir / c_fileName;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot open " + file.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    for (;;) {
        // Non-blocking, so a second copy gets its refusal at once instead of waiting for the first
        // to quit.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            why = "another copy of the game is using the data folder " + dir.string();
            ::close(fd);
            return nullptr;
        }
        // No locks on this file system (some network mounts): run, as before locks existed.
        return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
    }
}

DataFolderLock::~DataFolderLock() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace engine
