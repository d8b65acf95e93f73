/*
 * Starts a program on a web address once the address has passed a check, without waiting for the
 * program to finish.
 */
#include "engine/platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

#include "engine/base/log.h"

extern char** environ;

namespace engine::platform {

bool IsOpenableUrl(const std::string& url) {
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web) return false;
    const size_t schemeEnd = url.find("://") + 3;
    if (url.size() <= schemeEnd) return false;
    // Unsigned, since bytes from 0x80 up would be negative in a signed char and be refused as
    // control characters.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool OpenUrl(const std::string& url, const std::string& opener) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("[Application] Refused to open the address: " + url);
        return false;
    }
    std::vector<char> program(opener.begin(), opener.end());
    program.push_back('\0');
    std::vector<char> address(url.begin(), url.end());
    address.push_back('\0');
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.data(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Error("[Application] Could not start " + opener + " to open " + url);
        return false;
    }
    // Waiting on a separate thread collects the child's exit status, so that it does not stay a
    // zombie, without blocking the caller.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace engine::platform
