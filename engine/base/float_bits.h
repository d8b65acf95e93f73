#pragma once
// The bits of a float or double and back, for byte layouts, hashes and bit-exact comparisons
// (memcpy: the web build's library has no std::bit_cast).
#include <cstdint>
#include <cstring>

namespace engine {

// The same bytes read as another type of the same size.
template <typename To, typename From>
inline To SameBits(From v) {
    static_assert(sizeof(To) == sizeof(From));
    To out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

inline uint32_t FloatBits(float v) {
    return SameBits<uint32_t>(v);
}
inline uint64_t DoubleBits(double v) {
    return SameBits<uint64_t>(v);
}
inline float BitsFloat(uint32_t b) {
    return SameBits<float>(b);
}
inline double BitsDouble(uint64_t b) {
    return SameBits<double>(b);
}

}  // namespace engine
