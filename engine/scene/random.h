#pragma once
// Seedable generator (xoshiro128**): the same seed gives the same sequence on every machine.
#include <cstdint>

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed = 1) { InitState(seed); }
    void InitState(uint32_t seed);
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
