#pragma once
// Plays one AudioClip at a volume and pitch, once or looping, flat or positioned in the world. The
// source keeps its own playback position; the AudioSystem advances it on real (unscaled) time × pitch
// each frame and stops a non-looping source at the end of its clip, with or without a sound device.
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

namespace engine {

class AudioSystem;

class AudioSource : public ComponentOf<AudioSource> {
public:
    AudioSource();
    // A copy (template instantiation) takes the settings, not the playback state.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    // Changing the clip stops the source.
    void SetClip(AudioClipPtr clip);
    const AudioClipPtr& GetClip() const { return m_clip; }
    // 0..1 (values outside are clamped).
    void SetVolume(float volume);
    float GetVolume() const { return m_volume; }
    // Playback rate factor: 2 plays an octave up and twice as fast. Negative values are taken as 0.
    void SetPitch(float pitch);
    float GetPitch() const { return m_pitch; }
    void SetLoop(bool loop) { m_loop = loop; }
    bool GetLoop() const { return m_loop; }
    // Plays by itself when the source becomes active and enabled (default true).
    void SetPlayOnAwake(bool playOnAwake) { m_playOnAwake = playOnAwake; }
    bool GetPlayOnAwake() const { return m_playOnAwake; }
    // A muted source keeps playing (and its position advancing) at volume 0.
    void SetMute(bool mute) { m_mute = mute; }
    bool GetMute() const { return m_mute; }
    // Spatial sources are attenuated by distance to the listener between Min and Max distance.
    void SetSpatial(bool spatial) { m_spatial = spatial; }
    bool GetSpatial() const { return m_spatial; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_minDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_maxDistance; }

    // Starts the clip from its beginning (restarts it if it is playing). A source without a clip, or
    // one that is not active and enabled, logs a warning and does not play.
    void Play();
    // Stops and rewinds.
    void Stop();
    // Holds the position; UnPause (or Play, from the start) resumes.
    void Pause();
    void UnPause();
    // Playing and not paused.
    bool IsPlaying() const { return m_playing && !m_paused; }
    bool IsPaused() const { return m_playing && m_paused; }
    // Position in the clip, seconds.
    float GetTime() const { return static_cast<float>(m_time); }
    // Moves the position (clamped into the clip); a playing source continues from there.
    void SetTime(float seconds);

    uint64_t SourceId() const { return m_sourceId; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    // Moves the playback position by `realSeconds` × pitch; stops at the end unless looping.
    void Advance(double realSeconds);

    AudioClipPtr m_clip;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    bool m_playOnAwake = true;
    bool m_mute = false;
    bool m_spatial = false;
    float m_minDistance = 1.0f;
    float m_maxDistance = 500.0f;

    bool m_playing = false;
    bool m_paused = false;
    bool m_restart = false;  // the device must (re)start at m_time
    double m_time = 0.0;
    uint64_t m_sourceId;
    AudioSystem* m_system = nullptr;  // set while registered (enabled in the scene)
};

}  // namespace engine
