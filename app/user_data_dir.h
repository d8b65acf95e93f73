#pragma once
// Where the game keeps its save between launches: the --data-dir given on the command line, else
// $XDG_DATA_HOME/derby, else ~/.local/share/derby. Relative XDG_DATA_HOME values are ignored, as the XDG
// base directory rules require.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace derby::app {

inline std::optional<std::filesystem::path> DefaultUserDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        std::filesystem::path base(xdg);
        if (base.is_absolute()) return base / "derby";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "derby";
    }
    return std::nullopt;
}

// The save file inside a data directory.
inline std::filesystem::path SaveFilePath(const std::filesystem::path& dataDir) {
    return dataDir / "save.json";
}

}  // namespace derby::app
