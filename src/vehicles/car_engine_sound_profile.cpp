/*
 * Turns a JSON document of engine sound records into profiles and picks one for a given car. Load
 * reads the document and hands it to Parse, which checks each record field by field, fetches its
 * clips from the sound bank and keeps the records that pass, in document order. ForCar later
 * searches that list, and the order matters there: the earliest match wins, and the first profile
 * stands in for cars that none lists.
 */
#include "vehicles/car_engine_sound_profile.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/storage/resources.h"
#include "fx/sound_bank.h"
#include "fx/sound_synth.h"

CarEngineSoundProfiles CarEngineSoundProfiles::Load(const engine::Resources& resources,
                                                    Vosk::Sound::SoundBank& bank, const std::string& file) {
    auto document = resources.LoadData(file);
    if (!document) {
        engine::Log::Error("[CarEngineSound] Engine sound profiles " + file + " not found or malformed");
        return {};
    }
    return Parse(*document, bank, file);
}

CarEngineSoundProfiles CarEngineSoundProfiles::Parse(const nlohmann::json& document,
                                                     Vosk::Sound::SoundBank& bank, const std::string& file) {
    CarEngineSoundProfiles result;
    // The checks run in this order because the document is const: indexing a const JSON object
    // with a key it lacks is undefined, so contains must come first.
    if (!document.is_object() || !document.contains("profiles") || !document["profiles"].is_array()) {
        engine::Log::Error("[CarEngineSound] " + file + ": expected an object with a \"profiles\" array");
        return result;
    }
    const auto& records = document["profiles"];
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        const std::string where = file + ": profiles[" + std::to_string(i) + "]";
        // Returns false so that the field readers below can log and fail in one statement; callers
        // outside them ignore the result and continue to the next record.
        auto bad = [&](const std::string& field, const std::string& why) {
            engine::Log::Error("[CarEngineSound] " + where + "." + field + " " + why + "; profile skipped");
            return false;
        };
        if (!r.is_object()) {
            engine::Log::Error("[CarEngineSound] " + where + " is not an object; profile skipped");
            continue;
        }
        CarEngineSoundProfile p;
        // An optional field: when absent it succeeds and leaves `out` alone, so a record without
        // Volume keeps 1.0, while a Volume of 1.5 is outside 0..1 and drops the whole record.
        auto number = [&](const char* field, float& out, float low, float high) {
            if (!r.contains(field)) return true;  // the default stands
            if (!r[field].is_number()) return bad(field, "must be a number");
            const double v = r[field].get<double>();
            // Negated so that a NaN, which fails both comparisons, is rejected too.
            if (!(v >= low && v <= high))
                return bad(field, "must be in " + std::to_string(low) + ".." + std::to_string(high));
            out = static_cast<float>(v);
            return true;
        };
        // Unlike the numbers, a clip is required. The recipe name is checked before the bank is
        // asked for it.
        auto clip = [&](const char* field, engine::AudioClipPtr& out) {
            if (!r.contains(field) || !r[field].is_string()) return bad(field, "must name a sound recipe");
            const std::string recipe = r[field].get<std::string>();
            if (!Vosk::Sound::SoundSynth::HasRecipe(recipe))
                return bad(field, "names an unknown sound recipe \"" + recipe + "\"");
            out = bank.GetClip(recipe);
            return out != nullptr;
        };
        if (!r.contains("name") || !r["name"].is_string() || r["name"].get<std::string>().empty()) {
            bad("name", "must be a non-empty string");
            continue;
        }
        p.Name = r["name"].get<std::string>();
        // The chain stops at the first failure, so a record reports one bad field at a time. The
        // half-filled `p` is local to this pass and is dropped.
        if (!number("Volume", p.Volume, 0.0f, 1.0f) ||
            !number("AccelerationPerSecond", p.AccelerationPerSecond, 0.0f, 1000.0f) ||
            !number("DecelelarationPerSecond", p.DecelelarationPerSecond, 0.0f, 1000.0f))
            continue;
        if (r.contains("EnginePitchRange")) {
            const auto& range = r["EnginePitchRange"];
            if (!range.is_object() || !range.contains("min") || !range.contains("max") ||
                !range["min"].is_number() || !range["max"].is_number() || range["min"].get<double>() < 0.0 ||
                range["max"].get<double>() < 0.0) {
                bad("EnginePitchRange", "must be {\"min\": pitch, \"max\": pitch} with pitches >= 0");
                continue;
            }
            p.EnginePitchRange = {range["min"].get<float>(), range["max"].get<float>()};
        }
        if (!clip("EngineOff", p.EngineOff) || !clip("EngineOn", p.EngineOn) || !clip("Drift", p.Drift))
            continue;
        if (r.contains("Horn")) {
            if (!r["Horn"].is_string() || r["Horn"].get<std::string>().empty()) {
                bad("Horn", "must be a sound id");
                continue;
            }
            p.Horn = r["Horn"].get<std::string>();
        }
        if (r.contains("cars")) {
            const auto& cars = r["cars"];
            // An empty list passes, since all_of holds for no elements; such a profile can reach a
            // car only as ForCar's fallback. Checking every entry first keeps get<std::string>
            // below from throwing.
            const bool ok = cars.is_array() && std::all_of(cars.begin(), cars.end(),
                                                           [](const auto& c) { return c.is_string(); });
            if (!ok) {
                bad("cars", "must be a list of car template ids");
                continue;
            }
            for (const auto& c : cars)
                p.Cars.push_back(c.get<std::string>());
        }
        result.m_profiles.push_back(std::move(p));
    }
    return result;
}

CarEngineSoundProfile CarEngineSoundProfiles::ForCar(const std::string& carId) const {
    // If two profiles list the same car, the earlier one is returned, as a copy.
    for (const CarEngineSoundProfile& p : m_profiles)
        if (std::find(p.Cars.begin(), p.Cars.end(), carId) != p.Cars.end()) return p;
    if (!m_profiles.empty()) {
        engine::Log::Warning("[CarEngineSound] No engine sound profile lists car " + carId + "; using \"" +
                             m_profiles.front().Name + "\"");
        return m_profiles.front();
    }
    engine::Log::Error("[CarEngineSound] No engine sound profiles: car " + carId + " has no engine sound");
    return {};
}
