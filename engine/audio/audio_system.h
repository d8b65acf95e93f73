#pragma once
// World service that owns the audio backend, the master volume and the playback clock of every enabled
// AudioSource. In the render stage of each frame it advances playing sources by the real frame time ×
// their pitch (audio does not slow down with the time scale), stops finished one-shots, then hands the
// listener and the voices to the backend.
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/scene/ref.h"
#include "engine/scene/world_system.h"

namespace engine {

class AudioSource;
class AudioListener;

class AudioSystem : public WorldSystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    // Replaces the backend (null: the silent NullAudioBackend). The new backend gets the voices at the
    // next frame's sync, restarted at their current positions.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& GetBackend() { return *m_backend; }

    void SetMasterVolume(float volume);
    float GetMasterVolume() const { return m_masterVolume; }

    // Enabled sources that are playing (not paused).
    size_t PlayingCount() const;
    // The voices handed to the backend at the last sync.
    const std::vector<AudioVoice>& LastVoices() const { return m_voices; }

    void OnRenderStage() override;

    // Kept by the components themselves while they are enabled in the scene.
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void Register(AudioListener* listener);
    void Unregister(AudioListener* listener);

private:
    AudioListenerState ListenerState() const;

    std::unique_ptr<AudioBackend> m_backend;
    float m_masterVolume = 1.0f;
    std::vector<Ref<AudioSource>> m_sources;  // in the order they were enabled
    std::vector<Ref<AudioListener>> m_listeners;
    std::vector<AudioVoice> m_voices;
    bool m_restartAll = false;  // a new backend must start every voice where it is
};

}  // namespace engine
