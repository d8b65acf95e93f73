/*
 * Turns the registered sources into a list of voices each frame and syncs it to the backend.
 * OnRenderStage advances each playing source, drops those that ended, copies the rest into
 * m_voices and passes them on with the listener's state. Components register and unregister
 * themselves through their enable and disable callbacks. A backend is present at all times, the
 * null one standing in when none is given.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace engine {

AudioSystem::AudioSystem(World& world)
    : WorldSystem(world), m_backend(std::make_unique<NullAudioBackend>()) {}

AudioSystem::~AudioSystem() {
    // Sources can outlive the system, so their back pointers are cleared to keep them from calling
    // Unregister on it later.
    for (auto& source : m_sources) {
        if (AudioSource* s = source.Get()) s->m_system = nullptr;
    }
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    m_backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    m_restartAll = true;
}

void AudioSystem::SetMasterVolume(float volume) {
    m_masterVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

size_t AudioSystem::PlayingCount() const {
    size_t count = 0;
    for (const auto& source : m_sources) {
        if (const AudioSource* s = source.Get(); s && s->IsPlaying()) ++count;
    }
    return count;
}

void AudioSystem::Register(AudioSource* source) {
    // Registering twice has no effect, so a source yields one voice per frame.
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
        m_sources.emplace_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
    // Expired references are swept out along with the given source.
    std::erase_if(m_sources, [source](const Ref<AudioSource>& r) { return !r || r.Get() == source; });
}

void AudioSystem::Register(AudioListener* listener) {
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.emplace_back(listener);
}

void AudioSystem::Unregister(AudioListener* listener) {
    std::erase_if(m_listeners, [listener](const Ref<AudioListener>& r) { return !r || r.Get() == listener; });
}

AudioListenerState AudioSystem::ListenerState() const {
    // If no listener qualifies, the defaults stay: the origin, facing +z with +y up, still at the
    // master volume.
    AudioListenerState state;
    state.Volume = m_masterVolume;
    for (const auto& listener : m_listeners) {
        const AudioListener* l = listener.Get();
        // Skipping an inactive listener lets the next registered one take over.
        if (!l || !l->IsActiveAndEnabled()) continue;
        const Transform* t = l->GetTransform();
        state.Position = t->GetPosition();
        state.Forward = t->Forward();
        state.Up = t->Up();
        break;
    }
    return state;
}

void AudioSystem::OnRenderStage() {
    const double dt = m_world.GetTime().UnscaledDeltaTime;
    m_voices.clear();
    for (const auto& ref : m_sources) {
        AudioSource* s = ref.Get();
        if (!s || !s->m_playing) continue;
        // A voice started this frame begins at its start; the others move on by the frame's real time.
        if (!s->m_restart) s->Advance(dt);
        // Advance stops a one-shot that has passed its end, so the flag is read again; the source
        // then yields no voice, which tells the backend that it stopped.
        if (!s->m_playing) continue;
        AudioVoice voice;
        voice.SourceId = s->m_sourceId;
        voice.Clip = s->m_clip;
        // Muting changes only the voice, so the source's own volume is there again when it is
        // unmuted.
        voice.Volume = s->m_mute ? 0.0f : s->m_volume;
        voice.Pitch = s->m_pitch;
        voice.Loop = s->m_loop;
        voice.Paused = s->m_paused;
        voice.Time = s->m_time;
        // Paused sources are listed too, and a new backend gets the restart mark for them as well.
        voice.Restart = s->m_restart || m_restartAll;
        voice.Spatial = s->m_spatial;
        voice.Position = s->GetTransform()->GetPosition();
        voice.MinDistance = s->m_minDistance;
        voice.MaxDistance = s->m_maxDistance;
        m_voices.push_back(std::move(voice));
        // Cleared once copied into the voice: the device is told once, and from the next frame the
        // source advances.
        s->m_restart = false;
    }
    // Reset after the loop, so that every voice of this frame has seen it.
    m_restartAll = false;
    m_backend->Sync(ListenerState(), m_voices);
}

}  // namespace engine
