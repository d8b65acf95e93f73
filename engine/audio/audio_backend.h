#pragma once
// The boundary between the engine's audio front end and a sound device. Once per frame the AudioSystem
// hands the backend the listener and every voice (an AudioSource that is playing or paused); a voice
// that is absent from the list has stopped. The playback clock lives in the AudioSystem, so a voice's
// `Time` is authoritative and every backend (the silent one included) agrees on what is playing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/base/math.h"

namespace engine {

struct AudioVoice {
    uint64_t SourceId = 0;  // stable for the life of one AudioSource
    AudioClipPtr Clip;
    float Volume = 1.0f;  // 0..1
    float Pitch = 1.0f;   // playback rate factor, >= 0
    bool Loop = false;
    bool Paused = false;
    double Time = 0.0;     // seconds into the clip
    bool Restart = false;  // (re)started or moved since the last sync: begin at `Time`
    bool Spatial = false;  // 3D: attenuated and panned from Position; else heard flat at the listener
    Vector3 Position{0, 0, 0};
    float MinDistance = 1.0f;    // full volume up to this distance (world units)
    float MaxDistance = 500.0f;  // attenuation stops here
};

struct AudioListenerState {
    float Volume = 1.0f;  // master volume, 0..1
    Vector3 Position{0, 0, 0};
    Vector3 Forward{0, 0, 1};
    Vector3 Up{0, 1, 0};
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string Name() const = 0;
    // Mirrors the frame's voices on the device. Called once per rendered frame.
    virtual void Sync(const AudioListenerState& listener, const std::vector<AudioVoice>& voices) = 0;
    // Voices currently sounding (playing, not paused) on the device.
    virtual size_t ActiveVoiceCount() const = 0;
};

// Headless backend: keeps the last frame's voices so that tests and tools can inspect the mix.
class NullAudioBackend : public AudioBackend {
public:
    std::string Name() const override { return "null"; }
    void Sync(const AudioListenerState& listener, const std::vector<AudioVoice>& voices) override;
    size_t ActiveVoiceCount() const override { return m_activeVoices; }
    const std::vector<AudioVoice>& LastVoices() const { return m_voices; }
    const AudioListenerState& LastListener() const { return m_listener; }

private:
    std::vector<AudioVoice> m_voices;
    AudioListenerState m_listener;
    size_t m_activeVoices = 0;
};

}  // namespace engine
