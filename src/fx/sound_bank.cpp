/*
 * Turns a JSON sound list into playable assets and keeps the clips they share. LoadSoundList reads
 * the document and passes it to ParseSoundList, which checks the records one at a time and asks
 * GetClip for the clip of those that pass. GetClip is the only place that fills m_clips, so a
 * start-up BuildAll leaves later parsing with plain map lookups.
 */
#include "fx/sound_bank.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/storage/resources.h"
#include "fx/sound_synth.h"

namespace Vosk::Sound {

engine::AudioClipPtr SoundBank::GetClip(const std::string& recipe) {
    if (auto found = m_clips.find(recipe); found != m_clips.end()) return found->second;
    engine::AudioClipPtr clip = SoundSynth::Build(recipe);
    // A null clip is not cached, so a later request for that recipe goes through the build again.
    if (clip) m_clips.emplace(recipe, clip);
    return clip;
}

void SoundBank::BuildAll() {
    for (const std::string& recipe : SoundSynth::RecipeNames())
        GetClip(recipe);
}

std::vector<SoundAsset> SoundBank::LoadSoundList(const engine::Resources& resources,
                                                 const std::string& file) {
    auto document = resources.LoadData(file);
    if (!document) {
        engine::Log::Error("[SoundBank] Sound list " + file + " not found or malformed");
        return {};
    }
    return ParseSoundList(*document, file);
}

// Repeated ids are not rejected: both records are returned in file order, and SoundManager then
// uses the first.
std::vector<SoundAsset> SoundBank::ParseSoundList(const nlohmann::json& document, const std::string& file) {
    std::vector<SoundAsset> assets;
    if (!document.is_object() || !document.contains("sounds") || !document["sounds"].is_array()) {
        engine::Log::Error("[SoundBank] " + file + ": expected an object with a \"sounds\" array");
        return assets;
    }
    const auto& records = document["sounds"];
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        const std::string where = file + ": sounds[" + std::to_string(i) + "]";
        // Made anew for each record because it captures `where`, which holds that record's index.
        auto bad = [&](const std::string& field, const std::string& why) {
            engine::Log::Error("[SoundBank] " + where + "." + field + " " + why + "; record skipped");
        };
        if (!r.is_object()) {
            engine::Log::Error("[SoundBank] " + where + " is not an object; record skipped");
            continue;
        }
        SoundAsset asset;
        if (!r.contains("id") || !r["id"].is_string() || r["id"].get<std::string>().empty()) {
            bad("id", "must be a non-empty string");
            continue;
        }
        asset.id = r["id"].get<std::string>();
        if (!r.contains("clip") || !r["clip"].is_string()) {
            bad("clip", "must name a sound recipe");
            continue;
        }
        const std::string recipe = r["clip"].get<std::string>();
        // Checked before GetClip so that the error names the record and field.
        if (!SoundSynth::HasRecipe(recipe)) {
            bad("clip", "names an unknown sound recipe \"" + recipe + "\"");
            continue;
        }
        if (r.contains("volume")) {
            // Written as a negated range test so that NaN, which fails both comparisons, is
            // rejected too. Without the key the asset keeps 1.0.
            if (!r["volume"].is_number() ||
                !(r["volume"].get<double>() >= 0.0 && r["volume"].get<double>() <= 1.0)) {
                bad("volume", "must be a number in 0..1");
                continue;
            }
            asset.volume = r["volume"].get<float>();
        }
        if (r.contains("maxSources")) {
            // The type test comes first, so 4.0 is refused although 4 is accepted.
            if (!r["maxSources"].is_number_integer() || r["maxSources"].get<int>() < 1 ||
                r["maxSources"].get<int>() > 32) {
                bad("maxSources", "must be an integer in 1..32");
                continue;
            }
            asset.maxSources = r["maxSources"].get<int>();
        }
        if (r.contains("loop")) {
            if (!r["loop"].is_boolean()) {
                bad("loop", "must be true or false");
                continue;
            }
            asset.loop = r["loop"].get<bool>();
        }
        // Fetched last, so a record rejected above costs no synthesis.
        asset.clip = GetClip(recipe);
        if (!asset.clip) continue;
        assets.push_back(std::move(asset));
    }
    return assets;
}

}  // namespace Vosk::Sound
