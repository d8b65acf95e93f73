#pragma once
// The derby executable's options.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace derby::app {

struct Options {
    bool Headless = false;
    long long Frames = 0;  // 0: not given
    long long Matches = 0;
    std::optional<int> Level;
    std::optional<int> Cars;  // cars in each match, the player's included
    uint32_t Seed = 1;
    std::optional<std::filesystem::path> DataDir;
    std::optional<std::filesystem::path> ContentDir;
    std::optional<std::string> SaveVersion;
    std::optional<std::filesystem::path> Screenshot;
    std::optional<std::filesystem::path> Replay;      // a recorded round to play (app/replay_mode.h)
    std::optional<std::filesystem::path> ReplayInfo;  // a recorded round to describe
    bool QuickMatch = false;
    bool Fullscreen = false;
    bool VSync = true;
    bool Help = false;
    bool Version = false;
};

extern const char* const c_usage;
// "derby <version>": the project's version, as the build knows it.
extern const char* const c_versionLine;

// Parses argv; on a mistake prints it (with a pointer to --help) to stderr and returns nothing.
std::optional<Options> ParseCommandLine(int argc, char** argv);

}  // namespace derby::app
