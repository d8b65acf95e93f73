/*
 * Finds the per-user data directory and prepares it for use. The choice of path is kept apart from
 * the disk work: one function only computes the path, the other passes it to EnsureOwnFolder and
 * logs a failure.
 */
#include "engine/storage/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/base/log.h"
#include "engine/storage/own_folder.h"

namespace engine {

namespace fs = std::filesystem;

fs::path UserDirs::ResolveDataDirectory(const fs::path& override) {
    if (!override.empty()) return override;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        fs::path base(xdg);
        // A relative value falls through to the home lookup below.
        if (base.is_absolute()) return base / c_appFolder;
    }
    fs::path home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    }
    if (home.empty()) return {};
    // With HOME set to /home/ann this gives /home/ann/.local/share/derby.
    return home / ".local" / "share" / c_appFolder;
}

std::optional<fs::path> UserDirs::DataDirectory(const fs::path& override) {
    fs::path dir = ResolveDataDirectory(override);
    if (dir.empty()) {
        Log::Error("[UserDirs] No data directory: neither XDG_DATA_HOME nor a home directory is set");
        return std::nullopt;
    }
    std::string why;
    // On failure `why` holds a phrase that completes the sentence "it ..." in the log line.
    if (!EnsureOwnFolder(dir, why)) {
        Log::Error("[UserDirs] Cannot use the data directory " + dir.string() + ": it " + why);
        return std::nullopt;
    }
    return dir;
}

}  // namespace engine
