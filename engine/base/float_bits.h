#pragma once
// The bits of a float or double and back, for byte layouts, hashes and bit-exact comparisons
// (memcpy: the web build's library has no std::bit_cast).
#include <cstdint>
#include <cstring>

namespace engine {

inline uint32_t FloatBits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
inline uint64_t DoubleBits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
inline float BitsFloat(uint32_t b) {
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}
inline double BitsDouble(uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

}  // namespace engine
