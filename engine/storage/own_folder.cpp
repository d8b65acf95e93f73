/*
 * Creates a folder if needed, then examines what really stands at that path and rejects it at the
 * first failed test, leaving the reason in `why`.
 */
#include "engine/storage/own_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool EnsureOwnFolder(const std::filesystem::path& dir, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        why = "cannot be created: " + ec.message();
        return false;
    }
    struct stat info {};
    // lstat describes the link itself; stat would follow it and report the target, so the link
    // test below could never succeed.
    if (::lstat(dir.c_str(), &info) != 0) {
        why = std::string("cannot be examined: ") + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        why = "is a symbolic link, not a folder";
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        why = "is not a directory";
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        why = "belongs to another user";
        return false;
    }
    return true;
}

}  // namespace engine
