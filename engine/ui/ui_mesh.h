#pragma once
// Collects the canvas's triangles into screen batches, in draw order. Graphics add geometry in their local
// space; the mesh applies the current world matrix (to screen pixels), the inherited group alpha and the
// clip, and starts a new batch only when the texture or the clip changes. Buffers are kept from frame to
// frame so a steady screen does not allocate.
#include <cstdint>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/screen_batch.h"

namespace engine {

class UiMesh {
public:
    // Starts a frame: batches are emptied but keep their memory.
    void Clear();
    // Ends a frame: drops unused batches at the end.
    void Finish();
    const std::vector<ScreenBatch>& Batches() const { return m_batches; }

    // State for the graphic about to be added.
    void SetTransform(const Matrix4& localToScreen);
    void SetAlpha(float alpha) { m_alpha = alpha; }
    float GetAlpha() const { return m_alpha; }
    // Local rectangle of the graphic being added (its RectTransform's, as laid out this frame).
    void SetLocalRect(const Rect& rect) { m_localRect = rect; }
    const Rect& LocalRect() const { return m_localRect; }
    void SetClip(bool hasClip, const Rect& clip) {
        m_hasClip = hasClip;
        m_clip = clip;
    }

    // Starts a shape of up to `vertexCount` vertices with this texture (null: the UI atlas); the shape's
    // vertices all land in one batch.
    void BeginShape(const Texture* texture, int vertexCount);
    // A vertex in local space; returns its index in the current batch (call BeginShape first).
    uint32_t AddVertex(const Vector2& localPosition, const Vector2& uv, const Color& color);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // Axis-aligned local rectangle with its texture rectangle (v down: uv.Y is the top row).
    void AddRect(const Texture* texture, const Rect& local, const Rect& uv, const Color& color);
    // Axis-aligned rectangle cut to `cut` (local), texture coordinates cut in proportion.
    void AddRectClipped(const Texture* texture, const Rect& local, const Rect& uv, const Color& color,
                        const Rect& cut);

private:
    ScreenBatch& Current(size_t vertexCount);

    std::vector<ScreenBatch> m_batches;
    size_t m_used = 0;
    const Texture* m_texture = nullptr;
    float m_a = 1, m_b = 0, m_c = 0, m_d = 1, m_tx = 0, m_ty = 0;  // x' = a x + b y + tx, y' = c x + d y + ty
    float m_alpha = 1.0f;
    bool m_hasClip = false;
    Rect m_clip;
    Rect m_localRect;
};

}  // namespace engine
