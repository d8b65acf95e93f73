#pragma once
// Per-user directories. The data directory holds the preferences file; it is an explicit override (the
// --data-dir option), else $XDG_DATA_HOME/derby, else ~/.local/share/derby.
#include <filesystem>
#include <optional>

namespace engine {

class UserDirs {
public:
    static constexpr const char* c_appFolder = "derby";
    static constexpr const char* c_prefsFileName = "prefs.json";

    // The data directory without touching the disk: `override` when not empty; else $XDG_DATA_HOME/derby
    // when that variable holds an absolute path (relative values are ignored, as the XDG rules say);
    // else $HOME/.local/share/derby (the home from the password database when HOME is unset).
    // Empty when no home can be found.
    static std::filesystem::path ResolveDataDirectory(const std::filesystem::path& override = {});
    // The resolved data directory, created with its parents when missing. Nothing (and an error naming
    // the path and the reason in the log) when it cannot be created, is not a directory, is a symbolic
    // link or belongs to another user.
    static std::optional<std::filesystem::path> DataDirectory(const std::filesystem::path& override = {});
};

}  // namespace engine
