#pragma once
// Screen-space triangles drawn after the 3D scene, in list order (later batches on top): the UI canvas,
// UI particles and the immediate-mode text overlay all come down to these.
#include <cstdint>
#include <vector>

#include "engine/base/color.h"
#include "engine/base/math.h"
#include "engine/render/texture.h"
#include "engine/scene/application.h"

namespace engine {

struct ScreenVertex {
    Vector2 Position;  // pixels, origin bottom left
    Vector2 Uv;        // 0..1, v = 0 at the top row of the texture
    Color Tint;
};

struct ScreenBatch {
    const Texture* Image = nullptr;  // null: untextured (the tint alone)
    std::vector<ScreenVertex> Vertices;
    std::vector<uint32_t> Indices;  // triangles
    bool HasClip = false;
    Rect Clip;  // pixels, origin bottom left; drawing outside it is cut when HasClip
};

}  // namespace engine
