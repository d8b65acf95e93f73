/*
 * Supplies one fixed list of relative paths, built on the first call and shared by all callers.
 */
#include "core/content_manifest.h"

namespace Vosk::Core {

const std::vector<std::string>& RequiredContentFiles() {
    // Must stay static: the function returns a reference, which would dangle with a plain local.
    static const std::vector<std::string> files = {
        "resources/StateIds.json",    "resources/ViewIds.json", "resources/SoundIds.json",
        "resources/ParticleIds.json", "resources/PoolIds.json", "resources/names",
        "data/levels.json",           "data/cars.json",         "data/cars_tuning.json",
        "data/palettes.json",         "data/economy.json",      "data/engine_sounds.json",
        "data/sounds.json",           "data/physics.json",      "data/ui.json",
        "data/analytics.json",
    };
    return files;
}

}  // namespace Vosk::Core
