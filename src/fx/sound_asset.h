#pragma once
// One entry of the sound list: the clip played under a sound id, its base volume, how many voices may
// sound at once and whether it loops.
#include <string>

#include "engine/audio/audio_clip.h"

namespace Vosk::Sound {

struct SoundAsset {
    std::string id;
    engine::AudioClipPtr clip;
    float volume = 1.0f;  // 0..1
    int maxSources = 1;   // simultaneous voices
    bool loop = false;
};

}  // namespace Vosk::Sound
