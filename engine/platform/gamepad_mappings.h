#pragma once
// SDL game-controller mappings from files, so that a pad SDL does not know can be mapped without a new
// build (one line per pad in SDL's gamecontrollerdb.txt format).
#include <filesystem>
#include <vector>

namespace engine::platform {

// Loads each existing file in order after SDL's game-controller subsystem is up; a file that exists
// but cannot be read or parsed is reported in the log, a missing one is skipped in silence. Returns
// the number of pads that were new to SDL (a line that replaces a known mapping is not counted).
int LoadGamepadMappings(const std::vector<std::filesystem::path>& files);

}  // namespace engine::platform
