#include "engine/scene/random.h"

#include "engine/scene/world.h"

namespace engine {
namespace {

uint32_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

}  // namespace

void RandomGenerator::InitState(uint32_t seed) {
    uint64_t x = seed;
    for (uint32_t& s : m_s)
        s = SplitMix(x);
}

uint32_t RandomGenerator::NextU32() {
    const uint32_t result = Rotl(m_s[1] * 5, 7) * 9;
    const uint32_t t = m_s[1] << 9;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = Rotl(m_s[3], 11);
    return result;
}

float RandomGenerator::Value() {
    // 24 bits over (2^24 - 1) so that both 0 and 1 can come out exactly.
    return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float RandomGenerator::Range(float min, float max) {
    if (max < min) return min;
    // Weighted form: exact at both ends (t = 0 gives min, t = 1 gives max) and no overflow of max - min
    // for huge ranges; the clamp removes the last rounding step outside the range.
    const float t = Value();
    const float v = min * (1.0f - t) + max * t;
    return v < min ? min : (v > max ? max : v);
}

int RandomGenerator::Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

RandomGenerator& Random::Generator() {
    return World::Current()->GetRandom();
}
void Random::InitState(uint32_t seed) {
    Generator().InitState(seed);
}
float Random::Value() {
    return Generator().Value();
}
float Random::Range(float min, float max) {
    return Generator().Range(min, max);
}
int Random::Range(int min, int max) {
    return Generator().Range(min, max);
}

}  // namespace engine
