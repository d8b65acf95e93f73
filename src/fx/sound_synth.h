#pragma once
// The game's sound bank is synthesized at start-up from small recipes (oscillators, noise, envelopes and
// filters) instead of recorded samples. Every recipe is a pure function: the same name gives the same
// samples, byte for byte, on every run. Looping recipes are rendered cyclically (whole numbers of
// periods, note tails and filter states wrapped around the end) so that their seam does not click.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace Vosk::Sound {

// Sample rate of every synthesized clip, Hz.
inline constexpr int c_synthSampleRate = 22050;

namespace Synth {

enum class Wave { Sine, Square, Saw, Triangle };

// One sample of a unit-amplitude waveform at `phase` cycles.
float Oscillate(Wave wave, double phase);
// Equal-tempered pitch: note 69 is A 440 Hz.
double MidiToFrequency(int note);

// Deterministic white noise in -1..1 (xorshift32).
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    float Next();

private:
    uint32_t m_state;
};

// One-pole low-pass and high-pass filters; the cut-off may move while processing.
class LowPass {
public:
    explicit LowPass(float cutoffHz) { SetCutoff(cutoffHz); }
    void SetCutoff(float cutoffHz);
    float Process(float x) { return m_y += m_a * (x - m_y); }

private:
    float m_a = 1.0f;
    float m_y = 0.0f;
};

class HighPass {
public:
    explicit HighPass(float cutoffHz) : m_low(cutoffHz) {}
    void SetCutoff(float cutoffHz) { m_low.SetCutoff(cutoffHz); }
    float Process(float x) { return x - m_low.Process(x); }

private:
    LowPass m_low;
};

// Linear attack to 1 over `attack` seconds, then exponential decay with time constant `decay`.
float AttackDecay(double t, double attack, double decay);
// Attack, decay to sustain, release after `gate` seconds; 0 after the release.
float Adsr(double t, double gate, double attack, double decay, double sustain, double release);
// Scales the samples so that the largest magnitude is `peak` (silence stays silent).
void Normalize(std::vector<float>& samples, float peak);
// Linear fades at both ends (one-shots start and end at zero).
void FadeEdges(std::vector<float>& samples, double fadeIn, double fadeOut);

}  // namespace Synth

class SoundSynth {
public:
    // Every recipe of the bank, in a fixed order.
    static const std::vector<std::string>& RecipeNames();
    static bool HasRecipe(const std::string& recipe);
    // True for recipes made to loop seamlessly (music, engine and drift loops).
    static bool IsLoop(const std::string& recipe);
    // Samples of the recipe at c_synthSampleRate; empty for an unknown recipe.
    static std::vector<float> Render(const std::string& recipe);
    // The recipe as a clip named after it; null, with a warning, for an unknown recipe.
    static engine::AudioClipPtr Build(const std::string& recipe);
};

}  // namespace Vosk::Sound
