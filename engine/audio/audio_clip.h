#pragma once
// A mono PCM sound held in memory: samples as float (-1..1) or signed 16-bit, at a sample rate in Hz.
// Clips are immutable once made and shared by pointer between sources and backends.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

enum class AudioSampleFormat { Float32, Int16 };

class AudioClip {
public:
    // A clip of float samples (values outside -1..1 are clipped when played). Null, with a logged
    // reason, for an empty sample list or a sample rate that is not positive.
    static AudioClipPtr CreateFloat(std::string name, std::vector<float> samples, int sampleRate);
    static AudioClipPtr CreateInt16(std::string name, std::vector<int16_t> samples, int sampleRate);

    const std::string& Name() const { return m_name; }
    AudioSampleFormat Format() const { return m_format; }
    int SampleRate() const { return m_sampleRate; }
    int Channels() const { return 1; }
    // Number of samples (frames, the clip being mono).
    size_t SampleCount() const;
    // Duration in seconds.
    float Length() const { return static_cast<float>(static_cast<double>(SampleCount()) / m_sampleRate); }
    // The stored samples; the vector of the other format is empty.
    const std::vector<float>& FloatSamples() const { return m_float; }
    const std::vector<int16_t>& Int16Samples() const { return m_int16; }
    // Sample i as a float in -1..1 whatever the stored format (0 out of range).
    float SampleAt(size_t i) const;
    // Unique per clip for the life of the process (backends key their buffer caches on it).
    uint64_t Id() const { return m_id; }

private:
    AudioClip(std::string name, AudioSampleFormat format, int sampleRate);

    std::string m_name;
    AudioSampleFormat m_format;
    int m_sampleRate;
    std::vector<float> m_float;
    std::vector<int16_t> m_int16;
    uint64_t m_id;
};

}  // namespace engine
