#pragma once
// The synthesized clips of the game, each built once on first request and shared, and the loader of the
// sound list (content/data/sounds.json: records of id, clip recipe, volume, maxSources, loop).
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/storage/resources.h"
#include "fx/sound_asset.h"

namespace Vosk::Sound {

class SoundBank {
public:
    // The clip of a recipe, synthesized on first use; null, with a warning, for an unknown recipe.
    engine::AudioClipPtr GetClip(const std::string& recipe);
    // Synthesizes every recipe now (start-up), so that no clip is built during play.
    void BuildAll();
    size_t ClipCount() const { return m_clips.size(); }

    // Assets of the data file <content>/data/<file>. A missing or malformed file, and every bad record
    // (reported with the file, the record and the field), are logged; good records are kept.
    std::vector<SoundAsset> LoadSoundList(const engine::Resources& resources,
                                          const std::string& file = "sounds.json");
    std::vector<SoundAsset> ParseSoundList(const nlohmann::json& document, const std::string& file);

private:
    std::map<std::string, engine::AudioClipPtr> m_clips;
};

}  // namespace Vosk::Sound
