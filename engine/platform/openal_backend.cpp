/*
 * Mirrors the engine's list of voices onto OpenAL sources once per Sync. Each call matches voices
 * to the previous frame by source id, changes only what differs in playback state, and returns the
 * sources of voices no longer listed to a free list. Clip data is uploaded on first use and
 * dropped when the clip is gone and no voice plays it. The constructor picks a real device, a
 * loopback device or a silent loopback fallback, and without a context Sync only records the
 * voices. Render pulls samples from the loopback device, which is what moves its playback forward.
 */
#include "engine/platform/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/base/log.h"

namespace engine {

namespace {

// The engine's space is left-handed (Z forward), OpenAL's is right-handed (-Z forward): mirror Z.
void ToAL(const Vector3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

}  // namespace

struct OpenALBackend::Impl {
    struct Voice {
        ALuint Source = 0;
        uint64_t ClipId = 0;
        bool Paused = false;
    };
    struct Buffer {
        ALuint Id = 0;
        // Weak, so the cache does not keep a clip alive; OpenAL holds its own copy of the samples,
        // and expiry only tells DropUnusedBuffers that the entry may go.
        std::weak_ptr<const AudioClip> Clip;
    };

    OpenALBackendOptions Options;
    ALCdevice* Device = nullptr;
    ALCcontext* Context = nullptr;
    bool Loopback = false;
    bool Silent = false;
    bool FloatBuffers = false;
    int Rate = 0;
    int RenderChannels = 1;
    std::string DeviceName;
    // Set by OpenLoopback, and non-null whenever Loopback is true.
    LPALCRENDERSAMPLESSOFT RenderSamples = nullptr;
    std::map<uint64_t, Voice> Voices;    // by AudioSource id
    std::map<uint64_t, Buffer> Buffers;  // by clip id
    std::vector<ALuint> FreeSources;
    bool WarnedNoSources = false;

    // The current context is process-wide state, so it is selected again before AL calls instead
    // of being assumed.
    bool MakeCurrent() const { return Context && alcMakeContextCurrent(Context) == ALC_TRUE; }

    // Loopback is an extension, so its entry points are looked up at run time, and a missing one
    // fails the call before any device is opened. On success Device and Context are both set; if
    // the context cannot be made, the device is closed and reset so the destructor does not close
    // it twice.
    bool OpenLoopback(int rate, bool stereo) {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        RenderSamples =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !supported || !RenderSamples) return false;
        Device = open(nullptr);
        if (!Device) return false;
        ALCenum channels = stereo ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
        RenderChannels = stereo ? 2 : 1;
        // When the wanted layout is not supported, stereo is used and RenderChannels becomes 2, so
        // a request for mono can still give two channels; RenderMono averages them.
        if (!supported(Device, rate, channels, ALC_FLOAT_SOFT)) {
            channels = ALC_STEREO_SOFT;
            RenderChannels = 2;
        }
        const ALCint attributes[] = {
            ALC_FORMAT_CHANNELS_SOFT, channels, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, rate, 0};
        Context = alcCreateContext(Device, attributes);
        if (!Context) {
            alcCloseDevice(Device);
            Device = nullptr;
            return false;
        }
        Loopback = true;
        Rate = rate;
        return true;
    }

    bool OpenDevice(const std::string& name) {
        Device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
        if (!Device) return false;
        Context = alcCreateContext(Device, nullptr);
        if (!Context) {
            alcCloseDevice(Device);
            Device = nullptr;
            return false;
        }
        const ALCchar* specifier = alcGetString(Device, ALC_DEVICE_SPECIFIER);
        DeviceName = specifier ? specifier : "default";
        ALCint rate = 0;
        // The device chooses its own rate because no attributes were passed to the context, so it
        // is read back here.
        alcGetIntegerv(Device, ALC_FREQUENCY, 1, &rate);
        Rate = rate;
        return true;
    }

    // Returns the cached buffer for the clip's id or uploads the samples now. Zero means failure;
    // nothing is cached then, so a later Sync that still needs the clip tries again.
    ALuint BufferFor(const AudioClipPtr& clip) {
        auto found = Buffers.find(clip->Id());
        if (found != Buffers.end()) return found->second.Id;
        ALuint id = 0;
        // Clears any older error so that the check below sees only the result of alGenBuffers.
        alGetError();
        alGenBuffers(1, &id);
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("[OpenAL] Could not create a buffer for clip " + clip->Name());
            return 0;
        }
        const auto bytes = [](size_t count, size_t size) { return static_cast<ALsizei>(count * size); };
        if (clip->Format() == AudioSampleFormat::Int16) {
            alBufferData(id, AL_FORMAT_MONO16, clip->Int16Samples().data(),
                         bytes(clip->SampleCount(), sizeof(int16_t)), clip->SampleRate());
        } else if (FloatBuffers) {
            alBufferData(id, AL_FORMAT_MONO_FLOAT32, clip->FloatSamples().data(),
                         bytes(clip->SampleCount(), sizeof(float)), clip->SampleRate());
        } else {
            // Without float support the samples are scaled to 16 bits: 0.5 * 32767 = 16383.5
            // rounds to 16384.
            std::vector<int16_t> pcm(clip->SampleCount());
            for (size_t i = 0; i < pcm.size(); ++i)
                pcm[i] = static_cast<int16_t>(std::lround(clip->SampleAt(i) * 32767.0f));
            alBufferData(id, AL_FORMAT_MONO16, pcm.data(), bytes(pcm.size(), sizeof(int16_t)),
                         clip->SampleRate());
        }
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("[OpenAL] Could not upload clip " + clip->Name());
            alDeleteBuffers(1, &id);
            return 0;
        }
        Buffers[clip->Id()] = Buffer{id, clip};
        return id;
    }

    // Takes a released source before asking OpenAL for another, since implementations limit how
    // many exist. Zero means none is left; the warning is logged only the first time, as this can
    // recur every frame.
    ALuint NewSource() {
        if (!FreeSources.empty()) {
            ALuint id = FreeSources.back();
            FreeSources.pop_back();
            return id;
        }
        ALuint id = 0;
        alGetError();
        alGenSources(1, &id);
        if (alGetError() != AL_NO_ERROR) {
            if (!WarnedNoSources) Log::Warning("[OpenAL] Out of sources; further voices are not heard");
            WarnedNoSources = true;
            return 0;
        }
        return id;
    }

    // Detaching the buffer matters as much as stopping: OpenAL refuses to delete a buffer that is
    // still attached to a source. The source itself is kept for reuse.
    void ReleaseSource(ALuint id) {
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, 0);
        FreeSources.push_back(id);
    }

    // A buffer goes only when its clip has expired and no voice still carries its id. It reads
    // Voices, so that map must already describe the current frame.
    void DropUnusedBuffers() {
        for (auto it = Buffers.begin(); it != Buffers.end();) {
            const bool inUse = std::any_of(Voices.begin(), Voices.end(),
                                           [&](const auto& v) { return v.second.ClipId == it->first; });
            if (!inUse && it->second.Clip.expired()) {
                alDeleteBuffers(1, &it->second.Id);
                it = Buffers.erase(it);
            } else {
                ++it;
            }
        }
    }
};

OpenALBackend::OpenALBackend(OpenALBackendOptions options) : m_impl(std::make_unique<Impl>()) {
    Impl& d = *m_impl;
    d.Options = std::move(options);
    if (d.Options.Loopback) {
        // Rates below 8000 Hz are raised to 8000.
        if (!d.OpenLoopback(std::max(d.Options.LoopbackSampleRate, 8000), d.Options.LoopbackStereo))
            Log::Warning("[OpenAL] The loopback device is not available; audio is not rendered");
    } else if (d.OpenDevice(d.Options.DeviceName)) {
        Log::Info("[OpenAL] Playing on " + d.DeviceName + " at " + std::to_string(d.Rate) + " Hz");
    } else {
        // No sound card (or the named device is missing): mix into a silent loopback device that is
        // never rendered, so sources, buffers and voices behave as usual and nothing is heard.
        d.Silent = true;
        const bool silentOpened = d.OpenLoopback(44100, false);
        Log::Warning(std::string("[OpenAL] No sound device could be opened") +
                     (d.Options.DeviceName.empty() ? "" : " (" + d.Options.DeviceName + ")") +
                     (silentOpened ? "; sound is muted on a silent device" : "; sound is off"));
    }
    // Both calls need a current context, so they are skipped when no device of any kind opened.
    if (d.MakeCurrent()) {
        d.FloatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }
}

OpenALBackend::~OpenALBackend() {
    Impl& d = *m_impl;
    if (d.MakeCurrent()) {
        // Releasing first moves all voices' sources into FreeSources, so the next loop deletes
        // active and idle ones together. Buffers follow once no source refers to them.
        for (auto& [id, voice] : d.Voices)
            d.ReleaseSource(voice.Source);
        for (ALuint source : d.FreeSources)
            alDeleteSources(1, &source);
        for (auto& [id, buffer] : d.Buffers)
            alDeleteBuffers(1, &buffer.Id);
    }
    if (d.Context) {
        // A context must not be current when it is destroyed.
        if (alcGetCurrentContext() == d.Context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(d.Context);
    }
    if (d.Device) alcCloseDevice(d.Device);
}

std::string OpenALBackend::Name() const {
    // Tested before Loopback because the silent fallback normally runs on a loopback device and
    // has both flags set.
    if (m_impl->Silent) return "openal:silent";
    if (m_impl->Loopback) return "openal:loopback";
    return "openal:" + m_impl->DeviceName;
}

bool OpenALBackend::HasDevice() const {
    return m_impl->Context && !m_impl->Loopback;
}
bool OpenALBackend::IsSilentFallback() const {
    return m_impl->Silent;
}
int OpenALBackend::SampleRate() const {
    return m_impl->Rate;
}
size_t OpenALBackend::CachedBufferCount() const {
    return m_impl->Buffers.size();
}

// Counts the voices kept by the last Sync that are not paused; one that has played to its end
// still counts until the caller stops listing it.
size_t OpenALBackend::ActiveVoiceCount() const {
    return static_cast<size_t>(std::count_if(m_impl->Voices.begin(), m_impl->Voices.end(),
                                             [](const auto& v) { return !v.second.Paused; }));
}

void OpenALBackend::Sync(const AudioListenerState& listener, const std::vector<AudioVoice>& voices) {
    Impl& d = *m_impl;
    if (!d.MakeCurrent()) {
        // No context at all: keep only the bookkeeping of which voices exist.
        d.Voices.clear();
        // Source 0 marks a voice with no AL source behind it, which keeps ActiveVoiceCount
        // meaningful without sound.
        for (const AudioVoice& v : voices)
            d.Voices[v.SourceId] = Impl::Voice{0, v.Clip ? v.Clip->Id() : 0, v.Paused};
        return;
    }

    ALfloat position[3];
    ToAL(listener.Position, position);
    // OpenAL expects six floats here, the forward vector followed by the up vector.
    ALfloat orientation[6];
    ToAL(listener.Forward, orientation);
    ToAL(listener.Up, orientation + 3);
    alListenerf(AL_GAIN, std::clamp(listener.Volume, 0.0f, 1.0f));
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_ORIENTATION, orientation);

    // Voices that continue are moved from d.Voices into this map, so whatever remains in d.Voices
    // after the loop has stopped.
    std::map<uint64_t, Impl::Voice> next;
    for (const AudioVoice& v : voices) {
        if (!v.Clip) continue;
        Impl::Voice voice;
        bool restart = v.Restart;
        if (auto found = d.Voices.find(v.SourceId); found != d.Voices.end()) {
            voice = found->second;
            d.Voices.erase(found);
        } else {
            voice.Source = d.NewSource();
            restart = true;
        }
        // A voice without a source is not stored, so it counts as new on the next Sync and tries
        // again, starting from the Time given then.
        if (voice.Source == 0) continue;
        // True for a new voice, whose ClipId is still 0, and for one whose clip was swapped. If
        // the upload fails, the source is given back, since the voice has already left d.Voices
        // and nothing else would release it.
        if (voice.ClipId != v.Clip->Id()) {
            const ALuint buffer = d.BufferFor(v.Clip);
            if (buffer == 0) {
                d.ReleaseSource(voice.Source);
                continue;
            }
            // OpenAL rejects a buffer change on a playing or paused source, so it is stopped
            // first.
            alSourceStop(voice.Source);
            alSourcei(voice.Source, AL_BUFFER, static_cast<ALint>(buffer));
            voice.ClipId = v.Clip->Id();
            restart = true;
        }
        const ALuint s = voice.Source;
        alSourcef(s, AL_GAIN, std::clamp(v.Volume, 0.0f, 1.0f));
        alSourcef(s, AL_PITCH, std::max(v.Pitch, 0.0f));
        alSourcei(s, AL_LOOPING, v.Loop ? AL_TRUE : AL_FALSE);
        if (v.Spatial) {
            ALfloat at[3];
            ToAL(v.Position, at);
            alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcefv(s, AL_POSITION, at);
            // Under the clamped inverse model with the default rolloff of 1, gain is reference /
            // distance between the two limits: a MinDistance of 2 heard from 8 away gives 0.25.
            // Below the minimum it stays at full gain, and beyond the maximum it falls no further.
            alSourcef(s, AL_REFERENCE_DISTANCE, std::max(v.MinDistance, 1e-3f));
            alSourcef(s, AL_MAX_DISTANCE, std::max(v.MaxDistance, v.MinDistance));
        } else {
            // Relative to the listener at distance zero, the voice stays centred and is not
            // attenuated. Both properties are written every time because a reused source may have
            // been spatial before.
            const ALfloat origin[3] = {0, 0, 0};
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcefv(s, AL_POSITION, origin);
        }
        // Rewinding puts the source in its initial state, where the offset is kept and applied by
        // the play call. A voice that starts paused is played and paused at once, so that a later
        // alSourcePlay resumes from that offset.
        if (restart) {
            alSourceRewind(s);
            alSourcef(s, AL_SEC_OFFSET, static_cast<ALfloat>(v.Time));
            alSourcePlay(s);
            if (v.Paused) alSourcePause(s);
        } else if (v.Paused && !voice.Paused) {
            alSourcePause(s);
        } else if (!v.Paused && voice.Paused) {
            alSourcePlay(s);
        }
        voice.Paused = v.Paused;
        next[v.SourceId] = voice;
    }
    // Voices that were not handed over this frame have stopped.
    for (auto& [id, voice] : d.Voices)
        d.ReleaseSource(voice.Source);
    // Has to come before DropUnusedBuffers, which would otherwise check buffers against the
    // stopped voices.
    d.Voices = std::move(next);
    d.DropUnusedBuffers();
}

std::vector<float> OpenALBackend::Render(int frames) {
    Impl& d = *m_impl;
    // The silent fallback is excluded although it has a loopback device, so its mix is never
    // advanced.
    if (!d.Loopback || d.Silent || frames <= 0 || !d.Device) return {};
    std::vector<float> mixed(static_cast<size_t>(frames) * d.RenderChannels);
    d.RenderSamples(d.Device, mixed.data(), frames);
    return mixed;
}

int OpenALBackend::RenderChannels() const {
    return m_impl->RenderChannels;
}

// Averages the interleaved channels of each frame, so a stereo pair of 0.2 and 0.6 becomes 0.4. A
// mono mix is returned as it is, and an empty result from Render stays empty.
std::vector<float> OpenALBackend::RenderMono(int frames) {
    Impl& d = *m_impl;
    std::vector<float> mixed = Render(frames);
    if (d.RenderChannels == 1 || mixed.empty()) return mixed;
    std::vector<float> mono(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < d.RenderChannels; ++c)
            sum += mixed[static_cast<size_t>(i) * d.RenderChannels + c];
        mono[static_cast<size_t>(i)] = sum / static_cast<float>(d.RenderChannels);
    }
    return mono;
}

}  // namespace engine
