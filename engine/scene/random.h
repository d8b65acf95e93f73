#pragma once
// Seedable generator (xoshiro128**): the same seed gives the same sequence on every machine.
#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

class RandomGenerator {
public:
    using State = std::array<uint32_t, 4>;
    explicit RandomGenerator(uint32_t seed = 1) { InitState(seed); }
    void InitState(uint32_t seed);
    // The whole generator state: a sequence resumed from a saved state continues exactly.
    State GetState() const { return {m_s[0], m_s[1], m_s[2], m_s[3]}; }
    void SetState(const State& state) {
        for (int i = 0; i < 4; ++i)
            m_s[i] = state[static_cast<size_t>(i)];
    }
    uint32_t NextU32();
    // 0..1, both ends included.
    float Value();
    // min..max, both ends included (min when max < min).
    float Range(float min, float max);
    // min included, max excluded; min when max <= min.
    int Range(int min, int max);

private:
    uint32_t m_s[4];
};

// Facade over the current World's generator.
class Random {
public:
    static void InitState(uint32_t seed);
    static float Value();
    static float Range(float min, float max);
    static int Range(int min, int max);
    static RandomGenerator& Generator();
};

}  // namespace engine
