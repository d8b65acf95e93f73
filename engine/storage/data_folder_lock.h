#pragma once
// One running game per data folder. Two copies on one folder would each keep their own coins in memory
// and the last to save would silently erase the other's; so the executable takes this lock for its whole
// run and a second copy is turned away with a clear message. The kernel drops the lock when the process
// ends, however it ends (even SIGKILL), so a crash never leaves the folder locked.
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class DataFolderLock {
public:
    static constexpr const char* c_fileName = "derby.lock";

    // The lock on <dir>/derby.lock, or nothing with the reason: another copy holds it, or the file
    // cannot be opened (a link planted under its name is refused, never followed).
    static std::unique_ptr<DataFolderLock> Acquire(const std::filesystem::path& dir, std::string& why);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    explicit DataFolderLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

}  // namespace engine
