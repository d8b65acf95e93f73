#include "engine/storage/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "engine/scene/log.h"
#include "engine/storage/own_folder.h"

namespace engine {

namespace fs = std::filesystem;

fs::path UserDirs::DataDirArgument(int argc, const char* const* argv) {
    static constexpr std::string_view option = "--data-dir";
    fs::path result;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        std::string_view value;
        if (arg == option) {
            if (i + 1 >= argc) {
                Log::Error("[UserDirs] --data-dir needs a directory");
                continue;
            }
            value = argv[++i] ? argv[i] : "";
        } else if (arg.size() > option.size() && arg.substr(0, option.size()) == option &&
                   arg[option.size()] == '=') {
            value = arg.substr(option.size() + 1);
        } else {
            continue;
        }
        if (value.empty()) {
            Log::Error("[UserDirs] --data-dir needs a directory");
            continue;
        }
        result = fs::path(std::string(value));
    }
    return result;
}

fs::path UserDirs::ResolveDataDirectory(const fs::path& override) {
    if (!override.empty()) return override;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        fs::path base(xdg);
        if (base.is_absolute()) return base / c_appFolder;
    }
    fs::path home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    }
    if (home.empty()) return {};
    return home / ".local" / "share" / c_appFolder;
}

std::optional<fs::path> UserDirs::DataDirectory(const fs::path& override) {
    fs::path dir = ResolveDataDirectory(override);
    if (dir.empty()) {
        Log::Error("[UserDirs] No data directory: neither XDG_DATA_HOME nor a home directory is set");
        return std::nullopt;
    }
    std::string why;
    if (!EnsureOwnFolder(dir, why)) {
        Log::Error("[UserDirs] Cannot use the data directory " + dir.string() + ": it " + why);
        return std::nullopt;
    }
    return dir;
}

std::unique_ptr<Prefs> UserDirs::OpenPrefs(const fs::path& override) {
    if (std::optional<fs::path> dir = DataDirectory(override))
        return std::make_unique<Prefs>(*dir / c_prefsFileName);
    // Still aim at the intended file, so that every Save reports its failure instead of passing silently.
    fs::path dir = ResolveDataDirectory(override);
    if (!dir.empty()) return std::make_unique<Prefs>(dir / c_prefsFileName);
    Log::Error("[UserDirs] Preferences are kept in memory only and will not be saved");
    return std::make_unique<Prefs>();
}

}  // namespace engine
