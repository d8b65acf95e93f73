#pragma once
// Audio backend on OpenAL Soft: one AL source per playing AudioSource (gain, pitch, loop and position
// updated every frame), one AL buffer per clip, shared by every source that plays it, and the listener
// gain as the master volume. When no sound device opens (a machine without a sound card) it says so
// once in the log and carries on with a silent device, so the game never fails to start for lack of
// sound. The loopback mode renders the mix on demand (RenderMono) for tests and offline tools.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

struct OpenALBackendOptions {
    // Mix offline through RenderMono instead of playing on a device.
    bool Loopback = false;
    int LoopbackSampleRate = 44100;
    // Device to open; empty for the system's default.
    std::string DeviceName;
    // Loopback output in stereo (to hear panning) instead of mono.
    bool LoopbackStereo = false;
};

class OpenALBackend : public AudioBackend {
public:
    explicit OpenALBackend(OpenALBackendOptions options = {});
    ~OpenALBackend() override;
    OpenALBackend(const OpenALBackend&) = delete;
    OpenALBackend& operator=(const OpenALBackend&) = delete;

    // "openal:<device name>", "openal:loopback" or "openal:silent".
    std::string Name() const override;
    void Sync(const AudioListenerState& listener, const std::vector<AudioVoice>& voices) override;
    size_t ActiveVoiceCount() const override;

    // True when sound reaches a real device; false for loopback and the silent fallback.
    bool HasDevice() const;
    // True when the requested device could not be opened and nothing is heard.
    bool IsSilentFallback() const;
    // Output sample rate of the device, Hz.
    int SampleRate() const;
    // Loopback mode only: mixes the next `frames` frames of output and returns them as mono samples
    // (the average of the output channels). Empty in the other modes.
    std::vector<float> RenderMono(int frames);
    // Loopback mode only: the next `frames` frames as interleaved samples of RenderChannels() channels.
    std::vector<float> Render(int frames);
    int RenderChannels() const;
    // AL buffers currently held (one per clip in use or still alive).
    size_t CachedBufferCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
