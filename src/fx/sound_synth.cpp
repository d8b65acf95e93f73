/*
 * Synthesizes the game's sounds as float samples in code. A name is looked up in the Recipes
 * table, whose entry holds a function that renders the whole sound; Build wraps the result in a
 * clip, while Render returns the bare samples. The renderers combine the oscillators, noise,
 * filters and envelopes of Synth, and the music goes through Score. One-shots end in OneShot,
 * which fades the edges, and loops end in Loop, which must not. The noise seeds are fixed, so a
 * recipe renders the same samples on every call.
 */
#include "fx/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "engine/base/log.h"

namespace Vosk::Sound {

namespace Synth {

namespace {
constexpr double c_twoPi = 6.283185307179586;
}

// The phase counts cycles, not radians, and only its fraction matters, so callers may let it grow;
// -0.25 is read as 0.75. Sine starts at 0, but saw and triangle start at -1 and rely on an
// envelope that opens from zero to avoid a click.
float Oscillate(Wave wave, double phase) {
    const double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return static_cast<float>(std::sin(c_twoPi * p));
        case Wave::Square:
            return p < 0.5 ? 1.0f : -1.0f;
        case Wave::Saw:
            return static_cast<float>(2.0 * p - 1.0);
        case Wave::Triangle:
            return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    }
    return 0.0f;
}

double MidiToFrequency(int note) {
    // Twelve notes double the frequency: 69 gives 440 Hz and 81 gives 880 Hz. The divisor has to
    // be 12.0, since integer division would give neighbouring notes the same pitch.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

float Noise::Next() {
    // A xorshift step, which maps zero to zero: with a zero state the output would stay at -1, so
    // the state must start nonzero.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<float>(m_state >> 8) / 8388608.0f - 1.0f;  // 24 bits to -1..1
}

void LowPass::SetCutoff(float cutoffHz) {
    // The cutoff is kept below half the sample rate, and the coefficient therefore lies between 0
    // and 1. Only the coefficient changes, not the filter's memory, so callers can sweep the
    // cutoff on each sample without a jump in the signal.
    const double c = std::clamp(static_cast<double>(cutoffHz), 1.0, c_synthSampleRate * 0.49);
    m_a = static_cast<float>(1.0 - std::exp(-c_twoPi * c / c_synthSampleRate));
}

// `decay` is a time constant, not a length: the level is about 0.37 one `decay` after the peak and
// does not reach zero by itself. The end of the sound is closed by the fade in OneShot.
float AttackDecay(double t, double attack, double decay) {
    if (t < 0.0) return 0.0f;
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-(t - attack) / decay));
}

// The release falls in a straight line from the level reached at `gate`, so a note shorter than
// its attack ends without a jump: with attack 0.3 and gate 0.2 it fades from 0.67. The level is 0
// from gate + release on. `release` must be above zero because it is a divisor.
float Adsr(double t, double gate, double attack, double decay, double sustain, double release) {
    if (t < 0.0) return 0.0f;
    auto held = [&](double u) {
        if (u < attack) return u / attack;
        return sustain + (1.0 - sustain) * std::exp(-(u - attack) / decay);
    };
    if (t < gate) return static_cast<float>(held(t));
    const double r = (t - gate) / release;
    return r >= 1.0 ? 0.0f : static_cast<float>(held(gate) * (1.0 - r));
}

void Normalize(std::vector<float>& samples, float peak) {
    float max = 0.0f;
    for (float s : samples)
        max = std::max(max, std::fabs(s));
    // Silence is left as it is, which avoids dividing by zero. Otherwise quiet sounds are raised
    // as well as loud ones lowered: a maximum of 3.0 with peak 0.9 gives a factor of 0.3.
    if (max <= 0.0f) return;
    const float k = peak / max;
    for (float& s : samples)
        s *= k;
}

void FadeEdges(std::vector<float>& samples, double fadeIn, double fadeOut) {
    const size_t n = samples.size();
    // Both lengths are limited to the buffer, so on a very short sound the ramps overlap and
    // multiply. A four-sample ramp has the factors 0, 0.25, 0.5 and 0.75, which makes the
    // outermost sample exactly zero.
    const size_t in = std::min(n, static_cast<size_t>(fadeIn * c_synthSampleRate));
    const size_t out = std::min(n, static_cast<size_t>(fadeOut * c_synthSampleRate));
    for (size_t i = 0; i < in; ++i)
        samples[i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < out; ++i)
        samples[n - 1 - i] *= static_cast<float>(i) / out;
}

}  // namespace Synth

namespace {

using namespace Synth;
using Samples = std::vector<float>;
// Held as a double so that dividing a sample index by it gives fractional seconds.
constexpr double c_rate = c_synthSampleRate;
constexpr double c_twoPi = 6.283185307179586;

size_t Count(double seconds) {
    return static_cast<size_t>(std::lround(seconds * c_rate));
}

// Runs an IIR filter over a periodic signal twice so that its state at the start continues from the end.
template <typename Filter>
void FilterCyclic(Samples& x, Filter filter) {
    // This pass leaves x unchanged and only fills the filter's memory. The filter is a copy, so a
    // temporary can be passed and the caller's own filter keeps its state.
    for (float v : x)
        filter.Process(v);
    for (float& v : x)
        v = filter.Process(v);
}

// Polishes a one-shot: no click in or out, a common peak level.
Samples OneShot(Samples s, double fadeOut = 0.01) {
    // The fade goes first: normalizing before it could leave the sound under the common peak if
    // its loudest sample lies in a faded edge.
    FadeEdges(s, 0.001, fadeOut);
    Normalize(s, 0.9f);
    return s;
}

// Sets the level without fading, because a fade would be heard as a dip at each repeat.
Samples Loop(Samples s) {
    Normalize(s, 0.9f);
    return s;
}

// ---- one-shots ----

Samples Bip(double frequency, double seconds) {
    Samples s(Count(seconds));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / c_rate;
        const float tone =
            0.6f * Oscillate(Wave::Square, frequency * t) + 0.4f * Oscillate(Wave::Sine, frequency * t);
        // The decay follows the length: 0.14 s gives a time constant of 0.063 s.
        s[i] = tone * AttackDecay(t, 0.003, seconds * 0.45);
    }
    return OneShot(std::move(s));
}

// A hit: a noisy attack, a falling low thud and a short metallic ring.
Samples Impact(uint32_t seed, double seconds, double thudHz, double ringHz, float brightness, float ring) {
    Samples s(Count(seconds));
    Noise noise(seed);
    LowPass crunchLow(brightness);
    HighPass crunchHigh(180.0f);
    double thudPhase = 0.0;
    // Apart from the first, the ratios are not whole numbers, which makes the ring sound like
    // struck metal and not like a note.
    const double partials[] = {1.0, 2.76, 5.40, 8.93};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / c_rate;
        const float n = noise.Next();
        const float click = n * AttackDecay(t, 0.0008, 0.012);
        const float crunch = crunchHigh.Process(crunchLow.Process(n)) * AttackDecay(t, 0.002, seconds * 0.18);
        // The pitch moves, so the phase is summed sample by sample. It starts at 2.5 times thudHz
        // and settles on it: 70 Hz begins at 175 Hz.
        thudPhase += thudHz * (1.0 + 1.5 * std::exp(-t / 0.04)) / c_rate;
        const float thud = Oscillate(Wave::Sine, thudPhase) * AttackDecay(t, 0.002, seconds * 0.22);
        float metal = 0.0f;
        // The partials weigh 1, 1/2, 1/3 and 1/4. With ringHz 410 they lie at 410, 1131.6, 2214
        // and 3661.3 Hz.
        for (size_t k = 0; k < 4; ++k)
            metal += static_cast<float>(std::sin(c_twoPi * ringHz * partials[k] * t) / (k + 1));
        metal *= ring * AttackDecay(t, 0.001, seconds * 0.25);
        s[i] = 0.8f * click + 0.9f * crunch + 1.0f * thud + metal;
    }
    return OneShot(std::move(s), seconds * 0.2);
}

Samples Explosion(uint32_t seed, double seconds, float rumbleHz) {
    Samples s(Count(seconds));
    Noise noise(seed);
    // Debris has its own generator, so its irregular number of draws does not disturb the noise of
    // the blast.
    Noise sparks(seed * 7919u + 1u);
    LowPass body(4000.0f);
    LowPass rumble(120.0f);
    float crackle = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / c_rate;
        const float n = noise.Next();
        // The blast darkens as it dies, from 4000 Hz towards 150 Hz; for a 1.6 s explosion the
        // time constant is 0.4 s.
        body.SetCutoff(static_cast<float>(150.0 + 3850.0 * std::exp(-t / (seconds * 0.25))));
        const float blast = body.Process(n) * AttackDecay(t, 0.004, seconds * 0.3);
        const float low = rumble.Process(n) * 4.0f * AttackDecay(t, 0.01, seconds * 0.45);
        const float boom = Oscillate(Wave::Sine, rumbleHz * t * (1.0 + 0.6 * std::exp(-t / 0.08))) *
                           AttackDecay(t, 0.003, seconds * 0.25);
        // Sparse crackles of debris, fewer as the blast dies.
        if (sparks.Next() > 1.0f - 0.004f * std::exp(-t / (seconds * 0.4))) crackle = sparks.Next();
        // The threshold above starts at 0.996, which about one draw in 500 exceeds. A hit replaces
        // the current crackle, and this factor halves it in roughly 138 samples.
        crackle *= 0.995f;
        s[i] = 1.2f * n * AttackDecay(t, 0.0005, 0.02) + blast + low + 0.8f * boom + 0.5f * crackle;
    }
    return OneShot(std::move(s), seconds * 0.3);
}

Samples Bang() {
    return Explosion(0xBA96u, 0.7, 55.0f);
}

// A crowd: many noisy voices in the formant band with slow swells, and a few whistles.
Samples Cheer() {
    const double seconds = 2.4;
    Samples s(Count(seconds));
    Noise noise(0xC4EE5u);
    LowPass bandLow(2600.0f);
    HighPass bandHigh(450.0f);
    LowPass swell(3.0f);
    Noise swellNoise(77u);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / c_rate;
        const float crowd = bandHigh.Process(bandLow.Process(noise.Next()));
        // Noise filtered at 3 Hz is very faint, hence the gain of 40. The tanh then bounds it, so
        // the crowd's level moves between 0.4 and 1.0.
        const float mod = 0.7f + 0.3f * std::tanh(40.0f * swell.Process(swellNoise.Next()));
        float whistle = 0.0f;
        const double starts[] = {0.25, 0.8, 1.3};
        for (int k = 0; k < 3; ++k) {
            const double u = t - starts[k];
            // 0.6 s is the whistle's gate of 0.45 plus its release of 0.15, so nothing audible is
            // skipped. The last one starts at 1.3 and is over at 1.9, within the 2.4 s clip.
            if (u < 0.0 || u > 0.6) continue;
            const double f = 1800.0 + 700.0 * k + 900.0 * std::sin(c_twoPi * u / 1.2);
            whistle +=
                0.15f * static_cast<float>(std::sin(c_twoPi * f * u)) * Adsr(u, 0.45, 0.04, 0.2, 0.8, 0.15);
        }
        s[i] = crowd * mod * Adsr(t, seconds - 0.8, 0.15, 0.5, 0.7, 0.8) + whistle;
    }
    return OneShot(std::move(s), 0.2);
}

Samples Select() {
    const double seconds = 0.08;
    Samples s(Count(seconds));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / c_rate;
        // Summing the phase gives a smooth rise from 700 to 1200 Hz over the 0.08 s.
        phase += (700.0 + 500.0 * t / seconds) / c_rate;
        s[i] = Oscillate(Wave::Triangle, phase) * AttackDecay(t, 0.002, 0.03);
    }
    return OneShot(std::move(s));
}

// An engine note: a saw at the firing rate through a low-pass that opens with the revs.
Samples Rev(uint32_t seed, double seconds, const std::function<double(double)>& hz, double crank) {
    Samples s(Count(seconds));
    Noise noise(seed);
    LowPass tone(600.0f);
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / c_rate;
        const double f = hz(t);
        phase += f / c_rate;
        // The cutoff stays at five times the firing rate, so higher revs also sound brighter.
        tone.SetCutoff(static_cast<float>(f * 5.0));
        // The phase must not be wrapped to 0..1: halved, it would stay below 0.5 and the half-rate
        // square would be stuck at +1.
        const float firing = Oscillate(Wave::Saw, phase) + 0.5f * Oscillate(Wave::Square, phase * 0.5);
        const float rough = 0.25f * noise.Next() * (0.5f + 0.5f * Oscillate(Wave::Sine, phase));
        float cranking = 0.0f;
        if (t < crank) cranking = noise.Next() * (Oscillate(Wave::Square, t * 9.0) > 0 ? 0.6f : 0.1f);
        // The starter noise is added after the low-pass, which at cranking speed would muffle it.
        s[i] = tone.Process(firing + rough) + cranking * 0.5f;
        // The release lasts the final 0.3 s and ends with the clip, so `seconds` has to be longer
        // than that.
        s[i] *= Adsr(t, seconds - 0.3, 0.01, 0.4, 0.8, 0.3);
    }
    return OneShot(std::move(s), 0.05);
}

// The revs climb from 55 Hz to about 173 Hz near 0.55 s and fall back to about 119 Hz by the end.
// The inner min stops the sine's argument at 2.4 after 0.9 s.
Samples Vroom() {
    return Rev(
        0x5600u, 1.3,
        [](double t) { return 55.0 + 140.0 * std::sin(std::min(t / 0.9, 1.0) * 2.4) * std::exp(-t * 0.3); },
        0.0);
}

// The engine turns at 12 Hz for 0.55 s, then catches at 85 Hz and settles near 40 Hz. The last
// argument, the cranking time, must equal the switch point in the function, or the starter noise
// would stop before or after the engine catches.
Samples Startup() {
    return Rev(
        0x57A7u, 1.8, [](double t) { return t < 0.55 ? 12.0 : 40.0 + 45.0 * std::exp(-(t - 0.55) * 3.0); },
        0.55);
}

// Hiss of a spray can: high-passed noise with a valve click.
Samples Spray() {
    const double seconds = 0.7;
    Samples s(Count(seconds));
    Noise noise(0x5B7Au);
    HighPass hiss(3500.0f);
    LowPass soft(9000.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / c_rate;
        const float n = noise.Next();
        s[i] = soft.Process(hiss.Process(n)) * Adsr(t, seconds - 0.15, 0.03, 0.2, 0.75, 0.15) +
               0.6f * n * AttackDecay(t, 0.0005, 0.006);
    }
    return OneShot(std::move(s));
}

// A mechanical click: a noise tick and a short inharmonic ring.
void AddClick(Samples& s, double at, double ringHz, float level, uint32_t seed) {
    Noise noise(seed);
    const size_t start = Count(at);
    // The inner min keeps the unsigned subtraction from wrapping: a click starting past the end
    // gets a length of zero, and one near the end is cut short.
    const size_t n = std::min(s.size() - std::min(start, s.size()), Count(0.06));
    for (size_t i = 0; i < n; ++i) {
        const double t = i / c_rate;
        const float ring =
            static_cast<float>(std::sin(c_twoPi * ringHz * t) + 0.5 * std::sin(c_twoPi * ringHz * 2.31 * t));
        // Added to what is already there, so clicks may overlap each other and other sounds.
        s[start + i] += level * (noise.Next() * AttackDecay(t, 0.0003, 0.003) +
                                 0.5f * ring * AttackDecay(t, 0.0005, 0.012));
    }
}

Samples Repair() {
    const double seconds = 1.0;
    Samples s(Count(seconds));
    // Seven clicks 65 ms apart, the last at 0.41 s, finish before the first note at 0.5 s. Their
    // ring alternates between 2400 and 2550 Hz.
    for (int k = 0; k < 7; ++k)
        AddClick(s, 0.02 + k * 0.065, 2400.0 + 150.0 * (k % 2), 0.7f, 100u + k);
    const int notes[] = {76, 83};  // a rising fifth: fixed
    for (int k = 0; k < 2; ++k) {
        const double f = MidiToFrequency(notes[k]);
        const size_t start = Count(0.5 + k * 0.12);
        // Each note rings to the end of the clip, so the second sounds over the tail of the first.
        for (size_t i = start; i < s.size(); ++i) {
            const double t = (i - start) / c_rate;
            s[i] += 0.5f * (Oscillate(Wave::Sine, f * t) + 0.3f * Oscillate(Wave::Sine, 3.0 * f * t)) *
                    AttackDecay(t, 0.003, 0.15);
        }
    }
    return OneShot(std::move(s));
}

Samples Chains() {
    const double seconds = 0.9;
    Samples s(Count(seconds));
    Noise timing(0xC4A1u);
    double at = 0.0;
    // Steps of 25 to 75 ms make the rattle irregular. Stopping 0.1 s before the end leaves room
    // for a whole 0.06 s click. Level, pitch and step draw from `timing` in this order, so moving
    // a draw changes the whole pattern.
    for (int k = 0; at < seconds - 0.1; ++k) {
        const float level = 0.4f + 0.6f * std::fabs(timing.Next()) * static_cast<float>(1.0 - at / seconds);
        AddClick(s, at, 3100.0 + 900.0 * timing.Next(), level, 500u + k);
        at += 0.025 + 0.05 * std::fabs(timing.Next());
    }
    return OneShot(std::move(s));
}

Samples Bullet() {
    const double seconds = 0.18;
    Samples s(Count(seconds));
    Noise noise(0xB011u);
    LowPass body(5000.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / c_rate;
        const float n = noise.Next();
        // Falls from 5000 Hz towards 500 Hz with a 20 ms time constant, so the shot loses its
        // brightness before its 40 ms body has faded.
        body.SetCutoff(static_cast<float>(500.0 + 4500.0 * std::exp(-t / 0.02)));
        s[i] = n * AttackDecay(t, 0.0003, 0.006) + body.Process(n) * AttackDecay(t, 0.001, 0.04) +
               0.5f * Oscillate(Wave::Sine, 140.0 * t) * AttackDecay(t, 0.001, 0.03);
    }
    return OneShot(std::move(s));
}

// Two light clicks 50 ms apart, then a louder and lower one at 0.30 s.
Samples Reload() {
    Samples s(Count(0.5));
    AddClick(s, 0.01, 1700.0, 0.8f, 11u);
    AddClick(s, 0.06, 2300.0, 0.5f, 12u);
    AddClick(s, 0.30, 1200.0, 1.0f, 13u);
    return OneShot(std::move(s));
}

// A falling sub-bass sweep with a little drive.
Samples BassDrop() {
    const double seconds = 1.2;
    Samples s(Count(seconds));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / c_rate;
        // The sweep starts at 200 Hz and is at about 36 Hz when the clip ends.
        phase += (35.0 + 165.0 * std::exp(-t / 0.25)) / c_rate;
        const float x = Oscillate(Wave::Sine, phase) + 0.3f * Oscillate(Wave::Triangle, phase * 2.0);
        // The tanh flattens the peaks and adds overtones. The envelope is applied after it, so the
        // amount of drive does not change as the sound fades.
        s[i] = std::tanh(1.8f * x) * Adsr(t, seconds - 0.3, 0.005, 0.6, 0.7, 0.3);
    }
    return OneShot(std::move(s));
}

// A rising whoosh of band-passed noise.
Samples Whoosh() {
    const double seconds = 0.8;
    Samples s(Count(seconds));
    Noise noise(0x5EEDu);
    LowPass low(400.0f);
    HighPass high(200.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / c_rate;
        const double u = t / seconds;
        // Both edges rise with the square of the time, slowly and then fast: the upper from 400 to
        // 5400 Hz, the lower from 200 to 1700 Hz. The upper must stay above the lower or little
        // noise would pass.
        low.SetCutoff(static_cast<float>(400.0 + 5000.0 * u * u));
        high.SetCutoff(static_cast<float>(200.0 + 1500.0 * u * u));
        s[i] = high.Process(low.Process(noise.Next())) * static_cast<float>(std::sin(3.14159265 * u));
    }
    return OneShot(std::move(s));
}

// A two-tone car horn: square waves through a low-pass, with a slight sag at the start.
Samples Horn(double lowHz, double highHz, double seconds) {
    Samples s(Count(seconds));
    LowPass tone(2200.0f);
    double a = 0.0, b = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / c_rate;
        // Both tones start 3% flat, 370 Hz at about 359, and recover together, so the interval
        // between them holds.
        const double sag = 1.0 - 0.03 * std::exp(-t / 0.03);
        a += lowHz * sag / c_rate;
        b += highHz * sag / c_rate;
        s[i] = tone.Process(Oscillate(Wave::Square, a) + 0.8f * Oscillate(Wave::Square, b)) *
               Adsr(t, seconds - 0.06, 0.01, 0.1, 0.85, 0.06);
    }
    return OneShot(std::move(s));
}

// ---- loops: every periodic part has a whole number of periods in the loop ----

// Engine loop of one second: harmonics of an integer firing rate, a cyclic rumble of filtered noise, and
// a slow integer-rate wobble.
Samples EngineLoop(uint32_t seed, int firingHz, int wobbleHz, float brightness, float roughness) {
    Samples s(Count(1.0));
    Samples grit(s.size());
    Noise noise(seed);
    for (float& g : grit)
        g = noise.Next();
    // Filtered cyclically, because a filter starting from rest would leave an audible seam in the
    // noise.
    FilterCyclic(grit, LowPass(brightness));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / c_rate;
        const double p = firingHz * t;
        float tone = 0.0f;
        for (int h = 1; h <= 8; ++h)
            tone += Oscillate(Wave::Sine, p * h) / static_cast<float>(h);
        // This part also has to close, so firingHz must be even: 22 gives 11 whole cycles in the
        // second, while 23 would stop halfway through one.
        tone += 0.6f * Oscillate(Wave::Sine, p * 0.5);  // half-rate: uneven firing
        // Moves the level between 0.7 and 1.0.
        const float wobble = 0.85f + 0.15f * Oscillate(Wave::Sine, wobbleHz * t);
        const float pulse = 0.5f + 0.5f * Oscillate(Wave::Sine, p);
        s[i] = (tone + roughness * 6.0f * grit[i] * pulse) * wobble;
    }
    // Cyclic again, for a plain pass would bring back a seam at the loop point.
    FilterCyclic(s, LowPass(brightness * 1.5f));
    return Loop(std::move(s));
}

// Tyre squeal: a narrow band with an integer-rate vibrato (its phase returns to zero every second) over
// cyclic band-passed noise.
Samples DriftLoop() {
    Samples s(Count(1.0));
    Samples hiss(s.size());
    Noise noise(0xD41F7u);
    for (float& h : hiss)
        h = noise.Next();
    FilterCyclic(hiss, LowPass(3000.0f));
    FilterCyclic(hiss, HighPass(1200.0f));
    const double base = 1150.0, depth = 40.0, rate = 6.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / c_rate;
        // The integral of a pitch swinging 40 Hz either side of 1150 six times a second. The
        // cosine term is zero at both ends of the loop, which leaves exactly 1150 cycles.
        const double phase = base * t + depth / (c_twoPi * rate) * (1.0 - std::cos(c_twoPi * rate * t));
        // The subtraction in the third partial keeps it whole: 3.02 × 1150 is 3473, less 0.02 ×
        // 1150 = 23, makes 3450 cycles per loop.
        const float tone = Oscillate(Wave::Sine, phase) + 0.35f * Oscillate(Wave::Sine, phase * 2.0) +
                           0.15f * Oscillate(Wave::Sine, phase * 3.02 - 0.02 * base * t);
        s[i] = 0.5f * tone * (0.8f + 0.2f * Oscillate(Wave::Sine, 3.0 * t)) + 1.5f * hiss[i];
    }
    return Loop(std::move(s));
}

// A bar-based score rendered cyclically: notes that ring past the end wrap to the start.
class Score {
public:
    // The beat is rounded to whole samples once, and the buffer is four such beats per bar, so the
    // grid and the loop length agree exactly. Eight bars at 105 bpm last about 18.3 s.
    Score(int bpm, int bars)
        : m_beat(std::lround(c_rate * 60.0 / bpm)), m_samples(static_cast<size_t>(m_beat) * 4 * bars) {}
    size_t Beat() const { return static_cast<size_t>(m_beat); }
    // At `beat` (may be fractional), for `beats`, a tone of the given wave and envelope.
    void Note(double beat, double beats, int midi, float level, Wave wave, double attack, double decay,
              double sustain, double release, float cutoff = 0.0f, double detune = 0.0) {
        const double f = MidiToFrequency(midi);
        const double gate = beats * m_beat / c_rate;
        // The release is rendered after the gate, so a note takes up more time than `beats` says.
        const size_t n = Count(gate + release);
        // With no cutoff the filter gets a placeholder frequency and is not run below.
        LowPass filter(cutoff > 0.0f ? cutoff : 20000.0f);
        const size_t start = static_cast<size_t>(std::lround(beat * m_beat));
        for (size_t i = 0; i < n; ++i) {
            const double t = i / c_rate;
            float x = Oscillate(wave, f * t);
            // Averaging keeps the pair within -1..1. The two drift in and out of step: a detune of
            // 0.004 on 440 Hz beats 1.76 times a second. The 0.3 offset stops them from starting
            // in phase.
            if (detune != 0.0) x = 0.5f * (x + Oscillate(wave, f * (1.0 + detune) * t + 0.3));
            if (cutoff > 0.0f) x = filter.Process(x);
            Add(start + i, level * x * Adsr(t, gate, attack, decay, sustain, release));
        }
    }
    void Kick(double beat, float level) {
        const size_t start = static_cast<size_t>(std::lround(beat * m_beat));
        double phase = 0.0;
        for (size_t i = 0; i < Count(0.35); ++i) {
            const double t = i / c_rate;
            // The drum's pitch drops from 158 Hz to 48 Hz with a 30 ms time constant.
            phase += (48.0 + 110.0 * std::exp(-t / 0.03)) / c_rate;
            Add(start + i, level * Oscillate(Wave::Sine, phase) * AttackDecay(t, 0.001, 0.11));
        }
    }
    void Snare(double beat, float level, uint32_t seed) {
        const size_t start = static_cast<size_t>(std::lround(beat * m_beat));
        Noise noise(seed);
        HighPass high(900.0f);
        for (size_t i = 0; i < Count(0.25); ++i) {
            const double t = i / c_rate;
            Add(start + i, level * (0.8f * high.Process(noise.Next()) * AttackDecay(t, 0.001, 0.06) +
                                    0.5f * Oscillate(Wave::Sine, 185.0 * t) * AttackDecay(t, 0.001, 0.04)));
        }
    }
    void Hat(double beat, float level, double decay, uint32_t seed) {
        const size_t start = static_cast<size_t>(std::lround(beat * m_beat));
        Noise noise(seed);
        HighPass high(6000.0f);
        // Six time constants bring the level down to about 0.0025, so stopping there makes no
        // click.
        for (size_t i = 0; i < Count(decay * 6.0); ++i) {
            const double t = i / c_rate;
            Add(start + i, level * high.Process(noise.Next()) * AttackDecay(t, 0.0005, decay));
        }
    }
    // Moves the buffer out, so call it once and last: a later Add would take its index modulo the
    // size of a moved-from vector.
    Samples Finish() { return Loop(std::move(m_samples)); }

private:
    // The modulo is what wraps tails: an index 10 samples past the end is added to sample 10.
    void Add(size_t i, float v) { m_samples[i % m_samples.size()] += v; }
    long m_beat;
    Samples m_samples;
};

// Menu theme: A minor, Am - F - C - G twice, pad, bass, arpeggio, a light beat and a lead.
Samples MainTheme() {
    Score score(105, 8);
    const int roots[] = {57, 53, 48, 55};  // A, F, C, G (bass octave)
    const int chords[4][3] = {{69, 72, 76}, {65, 69, 72}, {67, 72, 76}, {67, 71, 74}};
    const int lead[2][16] = {{76, 0, 74, 72, 72, 0, 69, 0, 72, 74, 76, 0, 74, 0, 71, 0},
                             {76, 79, 81, 0, 77, 76, 72, 0, 76, 74, 72, 0, 74, 0, 71, 0}};
    for (int bar = 0; bar < 8; ++bar) {
        const int c = bar % 4;
        const double b0 = bar * 4.0;
        // The pad plays an octave below the table. Its 3.8 beats plus a 0.6 s release reach into
        // the next bar, and from the last bar into the first.
        for (int k = 0; k < 3; ++k)
            score.Note(b0, 3.8, chords[c][k] - 12, 0.10f, Wave::Saw, 0.3, 1.0, 0.8, 0.6, 1400.0f, 0.004);
        // The bass stays on the low root and jumps up an octave on the fourth beat: root 57 plays
        // 45, 45, 45, 57.
        for (int step = 0; step < 4; ++step)
            score.Note(b0 + step, 0.45, roots[c] - 12 + (step == 3 ? 12 : 0), 0.32f, Wave::Triangle, 0.005,
                       0.2, 0.6, 0.08);
        // Cycles through three chord notes over eight steps, with the second half an octave up:
        // the first chord gives 69, 72, 76, 69, 84, 88, 81, 84.
        for (int step = 0; step < 8; ++step)
            score.Note(b0 + step * 0.5, 0.2, chords[c][step % 3] + (step >= 4 ? 12 : 0), 0.07f, Wave::Square,
                       0.002, 0.08, 0.2, 0.05, 3000.0f);
        // The lead rests for the first two bars of every four, and a table value of 0 is a rest.
        // Bar 2 plays 76, 74, 72, 69.
        for (int step = 0; step < 4; ++step) {
            const int note = lead[bar / 4][(bar % 2) * 8 + step * 2];
            if (bar % 4 >= 2 && note)
                score.Note(b0 + step, 0.9, note, 0.16f, Wave::Triangle, 0.01, 0.3, 0.7, 0.2);
        }
        score.Kick(b0, 0.5f);
        score.Kick(b0 + 2.5, 0.35f);
        // The drum seeds differ from hit to hit, which keeps the repeats from sounding identical.
        score.Snare(b0 + 1, 0.25f, 900u + bar);
        score.Snare(b0 + 3, 0.25f, 950u + bar);
        for (int h = 0; h < 8; ++h)
            score.Hat(b0 + h * 0.5, h % 2 ? 0.06f : 0.1f, 0.02, 1000u + bar * 8 + h);
    }
    return score.Finish();
}

// In-match loop: E minor, four-on-the-floor at 126 bpm, driving eighth-note bass and off-beat stabs.
Samples GameLoop() {
    Score score(126, 8);
    const int roots[] = {40, 36, 38, 35};  // E, C, D, B
    const int stabs[4][3] = {{64, 67, 71}, {64, 67, 72}, {62, 66, 69}, {63, 66, 71}};
    const int bass[8] = {0, 0, 12, 0, 7, 0, 10, 12};
    for (int bar = 0; bar < 8; ++bar) {
        // A chord lasts two bars, so the eight bars go through the four chords once.
        const int c = (bar / 2) % 4;
        const double b0 = bar * 4.0;
        for (int beat = 0; beat < 4; ++beat) {
            score.Kick(b0 + beat, 0.7f);
            score.Hat(b0 + beat + 0.5, 0.12f, 0.06, 2000u + bar * 4 + beat);
            score.Hat(b0 + beat + 0.25, 0.05f, 0.015, 2100u + bar * 4 + beat);
            score.Hat(b0 + beat + 0.75, 0.05f, 0.015, 2200u + bar * 4 + beat);
        }
        score.Snare(b0 + 1, 0.45f, 2300u + bar);
        score.Snare(b0 + 3, 0.45f, 2400u + bar);
        // Every second bar gets a soft extra snare leading into the next.
        if (bar % 2 == 1) score.Snare(b0 + 3.75, 0.2f, 2500u + bar);
        // The bass table holds semitones above the root: root 40 plays 40, 40, 52, 40, 47, 40, 50,
        // 52.
        for (int step = 0; step < 8; ++step)
            score.Note(b0 + step * 0.5, 0.4, roots[c] + bass[step], 0.3f, Wave::Saw, 0.003, 0.1, 0.4, 0.04,
                       900.0f);
        for (int k = 0; k < 3; ++k) {
            score.Note(b0 + 1.5, 0.3, stabs[c][k], 0.07f, Wave::Square, 0.002, 0.1, 0.3, 0.08, 2500.0f);
            score.Note(b0 + 3.5, 0.3, stabs[c][k], 0.07f, Wave::Square, 0.002, 0.1, 0.3, 0.08, 2500.0f);
        }
    }
    return score.Finish();
}

// Render is stored as a function, so listing a recipe costs no synthesis. Loop is what IsLoop
// reports; neither SoundSynth::Render nor Build reads it.
struct Recipe {
    std::function<Samples()> Render;
    bool Loop = false;
};

const std::vector<std::pair<std::string, Recipe>>& Recipes() {
    // Built on the first call and constant afterwards, so the pointers that Find returns stay
    // valid.
    static const std::vector<std::pair<std::string, Recipe>> recipes = {
        {"main-theme", {MainTheme, true}},
        {"game-loop", {GameLoop, true}},
        {"bip1", {[] { return Bip(880.0, 0.14); }}},
        {"bip2", {[] { return Bip(1760.0, 0.5); }}},
        {"bang", {Bang}},
        {"cheer", {Cheer}},
        {"impact1", {[] { return Impact(0x1A1u, 0.55, 70.0, 410.0, 3200.0f, 0.15f); }}},
        {"impact2", {[] { return Impact(0x1A2u, 0.6, 58.0, 330.0, 2600.0f, 0.22f); }}},
        {"impact-small1", {[] { return Impact(0x5A1u, 0.22, 120.0, 780.0, 4500.0f, 0.2f); }}},
        {"impact-small2", {[] { return Impact(0x5A2u, 0.2, 140.0, 950.0, 5200.0f, 0.25f); }}},
        {"explosion1", {[] { return Explosion(0xE1u, 1.6, 42.0f); }}},
        {"explosion2", {[] { return Explosion(0xE2u, 1.9, 36.0f); }}},
        {"s-rezirivuvo", {Whoosh}},
        {"select", {Select}},
        {"vroom", {Vroom}},
        {"startup", {Startup}},
        {"spray", {Spray}},
        {"repair", {Repair}},
        {"chains", {Chains}},
        {"bullet", {Bullet}},
        {"reload", {Reload}},
        {"bassdrop", {BassDrop}},
        {"horn1", {[] { return Horn(370.0, 466.0, 0.45); }}},
        {"horn2", {[] { return Horn(294.0, 370.0, 0.55); }}},
        {"horn3", {[] { return Horn(523.0, 659.0, 0.35); }}},
        {"engine-idle", {[] { return EngineLoop(0xE1D1u, 30, 3, 700.0f, 0.35f); }, true}},
        {"engine-drive", {[] { return EngineLoop(0xE1D2u, 60, 5, 1400.0f, 0.25f); }, true}},
        {"engine-heavy-idle", {[] { return EngineLoop(0xE1D3u, 22, 2, 500.0f, 0.45f); }, true}},
        {"engine-heavy-drive", {[] { return EngineLoop(0xE1D4u, 44, 4, 1000.0f, 0.35f); }, true}},
        {"drift", {DriftLoop, true}},
    };
    return recipes;
}

const Recipe* Find(const std::string& name) {
    for (const auto& [recipeName, recipe] : Recipes()) {
        if (recipeName == name) return &recipe;
    }
    return nullptr;
}

}  // namespace

const std::vector<std::string>& SoundSynth::RecipeNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& entry : Recipes())
            all.push_back(entry.first);
        return all;
    }();
    return names;
}

bool SoundSynth::HasRecipe(const std::string& recipe) {
    return Find(recipe) != nullptr;
}

bool SoundSynth::IsLoop(const std::string& recipe) {
    const Recipe* found = Find(recipe);
    return found && found->Loop;
}

// An unknown name gives an empty vector without a message, whereas Build warns.
std::vector<float> SoundSynth::Render(const std::string& recipe) {
    const Recipe* found = Find(recipe);
    return found ? found->Render() : std::vector<float>{};
}

engine::AudioClipPtr SoundSynth::Build(const std::string& recipe) {
    const Recipe* found = Find(recipe);
    if (!found) {
        engine::Log::Warning("[SoundSynth] Unknown sound recipe: " + recipe);
        return nullptr;
    }
    // Renders anew on every call; sharing clips is the work of SoundBank::GetClip.
    return engine::AudioClip::CreateFloat(recipe, found->Render(), c_synthSampleRate);
}

}  // namespace Vosk::Sound
