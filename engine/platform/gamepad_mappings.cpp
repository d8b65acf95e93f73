/*
 * Feeds mapping files to SDL one by one, so a bad file costs only its own mappings.
 */
#include "engine/platform/gamepad_mappings.h"

#include <SDL.h>

#include <string>
#include <system_error>

#include "engine/base/log.h"

namespace engine::platform {

int LoadGamepadMappings(const std::vector<std::filesystem::path>& files) {
    int total = 0;
    for (const std::filesystem::path& file : files) {
        std::error_code error;
        // The error_code overload does not throw; a path that cannot be checked counts as missing.
        if (file.empty() || !std::filesystem::exists(file, error)) continue;
        const int added = SDL_GameControllerAddMappingsFromFile(file.c_str());
        // SDL returns -1 on failure, which must not reach the total.
        if (added < 0) {
            Log::Warning("[Gamepad] Cannot load mappings from " + file.string() + ": " + SDL_GetError());
            continue;
        }
        Log::Info("[Gamepad] " + std::to_string(added) + " new mapping(s) from " + file.string());
        total += added;
    }
    return total;
}

}  // namespace engine::platform
