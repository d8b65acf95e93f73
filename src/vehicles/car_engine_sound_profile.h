#pragma once
// How one car model sounds: engine volume, how fast the engine note rises and falls, its pitch range,
// the idle, driving and drift loops and the horn's sound id. Authored in content/data/engine_sounds.json,
// where each profile also lists the car templates that use it.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/types/min_max.h"
#include "engine/audio/audio_clip.h"
#include "engine/storage/resources.h"

namespace Vosk::Sound {
class SoundBank;
}

struct CarEngineSoundProfile {
    std::string Name;
    // Engine volume of the player's car; base of the others' volume.
    float Volume = 1.0f;
    // Rise of the engine speed, engine-speed units per second (tripled in the air).
    float AccelerationPerSecond = 3.0f;
    // Fall of the engine speed, engine-speed units per second.
    float DecelelarationPerSecond = 10.0f;
    // Pitch at engine speed 0 (min) and at full engine speed (max).
    Vosk::Types::MinMaxFloat EnginePitchRange{0.5f, 2.0f};
    engine::AudioClipPtr EngineOff;  // idle loop
    engine::AudioClipPtr EngineOn;   // driving loop
    engine::AudioClipPtr Drift;      // drift squeal loop
    std::string Horn = "horn1";      // sound id of the horn
    std::vector<std::string> Cars;   // car template ids using this profile
};

class CarEngineSoundProfiles {
public:
    // Profiles of <content>/data/<file>, clips built by `bank`. A missing or malformed file and every
    // bad record (named by file, record and field) are logged; good records are kept.
    static CarEngineSoundProfiles Load(const engine::Resources& resources, Vosk::Sound::SoundBank& bank,
                                       const std::string& file = "engine_sounds.json");
    static CarEngineSoundProfiles Parse(const nlohmann::json& document, Vosk::Sound::SoundBank& bank,
                                        const std::string& file);

    // The profile that lists `carId`; otherwise the first profile, with a warning; otherwise the
    // defaults (a silent engine), with an error.
    CarEngineSoundProfile ForCar(const std::string& carId) const;
    const std::vector<CarEngineSoundProfile>& All() const { return m_profiles; }

private:
    std::vector<CarEngineSoundProfile> m_profiles;
};
