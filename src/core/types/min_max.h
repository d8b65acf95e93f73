#pragma once
// Value ranges with a random value inside them, drawn from the engine's seeded generator.
#include "engine/scene/random.h"

namespace Vosk::Types {

// min..max, both ends included.
struct MinMaxFloat {
    MinMaxFloat() = default;
    MinMaxFloat(float newMin, float newMax) : min(newMin), max(newMax) {}
    float Value() const { return engine::Random::Range(min, max); }

    float min = 0.0f;
    float max = 0.0f;
};

// min included, max excluded; min when both are equal.
struct MinMaxInt {
    MinMaxInt() = default;
    MinMaxInt(int newMin, int newMax) : min(newMin), max(newMax) {}
    int Value() const { return engine::Random::Range(min, max); }

    int min = 0;
    int max = 0;
};

}  // namespace Vosk::Types
