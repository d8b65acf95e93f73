/*
 * Builds clips from float or 16-bit samples and reads either kind back as floats. Both factories
 * validate first and return null on failure, so a clip that exists has at least one sample and a
 * positive rate, which length calculations divide by.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>

#include "engine/base/log.h"

namespace engine {

namespace {
// Atomic, so clips created on different threads still get distinct ids.
std::atomic<uint64_t> g_nextClipId{1};

bool CheckClip(const std::string& name, size_t count, int sampleRate) {
    if (count == 0) {
        Log::Warning("[AudioClip] Clip " + name + " has no samples");
        return false;
    }
    if (sampleRate <= 0) {
        Log::Warning("[AudioClip] Clip " + name +
                     " has an invalid sample rate: " + std::to_string(sampleRate));
        return false;
    }
    return true;
}
}  // namespace

AudioClip::AudioClip(std::string name, AudioSampleFormat format, int sampleRate)
    : m_name(std::move(name)), m_format(format), m_sampleRate(sampleRate), m_id(g_nextClipId++) {}

AudioClipPtr AudioClip::CreateFloat(std::string name, std::vector<float> samples, int sampleRate) {
    if (!CheckClip(name, samples.size(), sampleRate)) return nullptr;
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), AudioSampleFormat::Float32, sampleRate));
    clip->m_float = std::move(samples);
    return clip;
}

AudioClipPtr AudioClip::CreateInt16(std::string name, std::vector<int16_t> samples, int sampleRate) {
    if (!CheckClip(name, samples.size(), sampleRate)) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), AudioSampleFormat::Int16, sampleRate));
    clip->m_int16 = std::move(samples);
    return clip;
}

size_t AudioClip::SampleCount() const {
    return m_format == AudioSampleFormat::Float32 ? m_float.size() : m_int16.size();
}

float AudioClip::SampleAt(size_t i) const {
    if (i >= SampleCount()) return 0.0f;
    if (m_format == AudioSampleFormat::Float32) return std::clamp(m_float[i], -1.0f, 1.0f);
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1, so no clamp is
    // needed.
    return static_cast<float>(m_int16[i]) / 32768.0f;
}

}  // namespace engine
