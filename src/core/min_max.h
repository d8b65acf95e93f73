#pragma once
// Value ranges with a random value inside them, drawn from the current World's generator.
#include "engine/scene/random.h"

namespace Vosk::Types {

// Floats: both ends included.
struct MinMaxFloat {
    float min = 0.0f;
    float max = 0.0f;

    MinMaxFloat() = default;
    MinMaxFloat(float newMin, float newMax) : min(newMin), max(newMax) {}
    float value() const { return engine::Random::Range(min, max); }
};

// Ints: min included, max excluded; min when both are equal.
struct MinMaxInt {
    int min = 0;
    int max = 0;

    MinMaxInt() = default;
    MinMaxInt(int newMin, int newMax) : min(newMin), max(newMax) {}
    int value() const { return engine::Random::Range(min, max); }
};

}  // namespace Vosk::Types
