#pragma once
// Random pick and in-place shuffle over any indexable container, on the engine's seeded generator.
#include <utility>

#include "engine/base/log.h"
#include "engine/scene/random.h"

namespace Vosk::Core::ListUtils {

// The element at a random index in [0, size). An empty list is a caller's mistake: it is logged and a
// default value is returned.
template <typename List>
auto Random(const List& list) -> std::decay_t<decltype(list[0])> {
    const int count = static_cast<int>(list.size());
    if (count == 0) {
        engine::Log::Error("[ListUtils] Random pick from an empty list");
        return {};
    }
    return list[engine::Random::Range(0, count)];
}

// Forward Fisher-Yates: for i in [0, n-2] swap element i with a random j in [i, n).
template <typename List>
void Shuffle(List& list) {
    const int count = static_cast<int>(list.size());
    if (count <= 1) return;
    for (int i = 0; i < count - 1; ++i) {
        const int j = engine::Random::Range(i, count);
        using std::swap;
        swap(list[i], list[j]);
    }
}

}  // namespace Vosk::Core::ListUtils
