/*
 * Holds the playback state of one sound as flags and a position in seconds, without touching a
 * device. Play, Stop, Pause and SetTime only change that state; the AudioSystem calls Advance and
 * copies the result into a voice each frame. m_restart tells it that the device must begin again
 * at m_time, and it clears the flag once the voice is built.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_nextSourceId{1};
}

AudioSource::AudioSource() : m_sourceId(g_nextSourceId++) {}

// A copy gets its own id, so its voice is distinct from the original's, and starts unregistered
// until its own OnEnable.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf<AudioSource>(other),
      m_clip(other.m_clip),
      m_volume(other.m_volume),
      m_pitch(other.m_pitch),
      m_loop(other.m_loop),
      m_playOnAwake(other.m_playOnAwake),
      m_mute(other.m_mute),
      m_spatial(other.m_spatial),
      m_minDistance(other.m_minDistance),
      m_maxDistance(other.m_maxDistance),
      m_sourceId(g_nextSourceId++) {}

AudioSource::~AudioSource() {
    // The AudioSystem nulls this pointer in its destructor, so it is not followed after the system
    // is gone.
    if (m_system) m_system->Unregister(this);
}

void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip == m_clip) return;
    Stop();
    m_clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    // NaN would pass through clamp, so values that are not finite become silence.
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::SetPitch(float pitch) {
    m_pitch = std::isfinite(pitch) ? std::max(pitch, 0.0f) : 1.0f;
}

void AudioSource::SetMinDistance(float distance) {
    m_minDistance = std::max(distance, 0.0f);
}

void AudioSource::SetMaxDistance(float distance) {
    m_maxDistance = std::max(distance, 0.0f);
}

void AudioSource::Play() {
    const std::string name = GetGameObject() ? GetGameObject()->GetName() : std::string("?");
    if (!m_clip) {
        Log::Warning("[AudioSource] " + name + " has no clip to play");
        return;
    }
    // m_system is set only between OnEnable and OnDisable.
    if (!m_system || !IsActiveAndEnabled()) {
        Log::Warning("[AudioSource] Can not play a disabled audio source: " + name);
        return;
    }
    m_playing = true;
    m_paused = false;
    m_restart = true;
    m_time = 0.0;
}

void AudioSource::Stop() {
    m_playing = false;
    m_paused = false;
    m_restart = false;
    m_time = 0.0;
}

void AudioSource::Pause() {
    if (m_playing) m_paused = true;
}

void AudioSource::UnPause() {
    if (m_playing && m_paused) {
        m_paused = false;
        m_restart = true;  // the device may have dropped the paused voice
    }
}

void AudioSource::SetTime(float seconds) {
    const double length = m_clip ? m_clip->Length() : 0.0;
    m_time = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, length) : 0.0;
    if (m_playing) m_restart = true;
}

void AudioSource::Advance(double realSeconds) {
    if (!m_playing || m_paused || !m_clip) return;
    // At pitch 1.5, a frame of 0.02 s moves the position by 0.03 s.
    m_time += realSeconds * m_pitch;
    const double length = static_cast<double>(m_clip->SampleCount()) / m_clip->SampleRate();
    if (m_time < length) return;
    if (m_loop) {
        // Keeps the overshoot: in a 2 s clip, 2.1 wraps to 0.1 instead of 0. The length is above
        // zero because clips without samples are not created.
        m_time = std::fmod(m_time, length);
    } else {
        Stop();
    }
}

void AudioSource::OnEnable() {
    if (World* world = GetWorld()) {
        m_system = &world->GetSystem<AudioSystem>();
        m_system->Register(this);
    }
    // Comes after registration because Play refuses a source that has no system.
    if (m_playOnAwake && m_clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (m_system) m_system->Unregister(this);
    m_system = nullptr;
}

}  // namespace engine
