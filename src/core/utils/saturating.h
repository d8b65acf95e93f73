#pragma once
// Counters of the economy (coins, experience, level, kills) stop at the ends of int instead of wrapping:
// a save or a content value near INT_MAX must never turn a fortune into a debt.
#include <climits>
#include <cstdint>

namespace Vosk::Core {

// a + b, clamped to [INT_MIN, INT_MAX].
constexpr int SaturatingAdd(int a, int b) {
    const int64_t sum = static_cast<int64_t>(a) + static_cast<int64_t>(b);
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

// a - b, clamped the same way.
constexpr int SaturatingSub(int a, int b) {
    const int64_t difference = static_cast<int64_t>(a) - static_cast<int64_t>(b);
    return difference > INT_MAX ? INT_MAX : difference < INT_MIN ? INT_MIN : static_cast<int>(difference);
}

}  // namespace Vosk::Core
