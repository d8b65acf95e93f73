#pragma once
// A 2-D point that remembers where it stood in the input array, so that a triangulation can sort
// points freely and still emit indices into the original list.
#include "engine/base/math.h"

struct VertexWithIndex {
    engine::Vector2 vertex{0.0f};
    int index = 0;

    // Same point (squared distance below 1e-10) and same position in the input.
    bool Is(const VertexWithIndex& other) const {
        const engine::Vector2 d = vertex - other.vertex;
        return d.x * d.x + d.y * d.y < 1e-10f && index == other.index;
    }
};
