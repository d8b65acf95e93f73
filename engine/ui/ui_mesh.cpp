/*
 * Geometry goes into the last open batch, and a new one opens when texture or clip differ or the
 * vertex limit would be passed. The caller sets transform, alpha and clip, then calls BeginShape,
 * which picks the batch; AddVertex and AddTriangle append to that batch without checking it again.
 * Clear starts a frame and Finish ends it, with m_used separating the batches filled this frame
 * from those merely kept for their memory.
 */
#include "engine/ui/ui_mesh.h"

#include <algorithm>

#include "engine/ui/ui_atlas.h"

namespace engine {

void UiMesh::Clear() {
    for (size_t i = 0; i < m_used; ++i) {
        m_batches[i].Vertices.clear();
        m_batches[i].Indices.clear();
    }
    m_used = 0;
    m_texture = nullptr;
    m_alpha = 1.0f;
    m_hasClip = false;
    SetTransform(Matrix4(1.0f));
}

void UiMesh::Finish() {
    // Batches() exposes the whole vector, so entries past m_used must go or a reader would see
    // batches this frame never filled.
    if (m_batches.size() > m_used) m_batches.resize(m_used);
}

// The first matrix index is the column, so translation sits in m[3]. Only the x and y parts are
// kept; depth plays no role here.
void UiMesh::SetTransform(const Matrix4& m) {
    m_a = m[0][0];
    m_b = m[1][0];
    m_c = m[0][1];
    m_d = m[1][1];
    m_tx = m[3][0];
    m_ty = m[3][1];
}

void UiMesh::BeginShape(const Texture* texture, int vertexCount) {
    m_texture = texture ? texture : &UiAtlas::Get().GetTexture();
    Current(static_cast<size_t>(std::max(vertexCount, 0)));
}

ScreenBatch& UiMesh::Current(size_t vertexCount) {
    const Texture* texture = m_texture ? m_texture : &UiAtlas::Get().GetTexture();
    if (m_used > 0) {
        ScreenBatch& last = m_batches[m_used - 1];
        // When both sides are unclipped the stored rectangles may differ without forcing a new
        // batch.
        const bool sameClip = last.HasClip == m_hasClip && (!m_hasClip || last.Clip == m_clip);
        // 16-bit friendly batch size: backends may draw with short indices.
        if (last.Image == texture && sameClip && last.Vertices.size() + vertexCount <= 65535) return last;
    }
    if (m_used == m_batches.size()) m_batches.emplace_back();
    ScreenBatch& batch = m_batches[m_used++];
    batch.Image = texture;
    batch.HasClip = m_hasClip;
    batch.Clip = m_clip;
    batch.Vertices.clear();
    batch.Indices.clear();
    return batch;
}

uint32_t UiMesh::AddVertex(const Vector2& p, const Vector2& uv, const Color& color) {
    // The last batch is taken as it is, so a texture change reaches the vertices only through
    // BeginShape.
    ScreenBatch& batch = m_used > 0 ? m_batches[m_used - 1] : Current(1);
    const Vector2 screen{m_a * p.x + m_b * p.y + m_tx, m_c * p.x + m_d * p.y + m_ty};
    batch.Vertices.push_back({screen, uv, color.WithAlpha(color.a * m_alpha)});
    return static_cast<uint32_t>(batch.Vertices.size() - 1);
}

void UiMesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    if (m_used == 0) return;
    ScreenBatch& batch = m_batches[m_used - 1];
    batch.Indices.push_back(a);
    batch.Indices.push_back(b);
    batch.Indices.push_back(c);
}

void UiMesh::AddRect(const Texture* texture, const Rect& r, const Rect& uv, const Color& color) {
    BeginShape(texture, 4);
    const uint32_t i0 = AddVertex({r.X, r.Y}, {uv.X, uv.Y + uv.Height}, color);
    const uint32_t i1 = AddVertex({r.X, r.Y + r.Height}, {uv.X, uv.Y}, color);
    const uint32_t i2 = AddVertex({r.X + r.Width, r.Y + r.Height}, {uv.X + uv.Width, uv.Y}, color);
    const uint32_t i3 = AddVertex({r.X + r.Width, r.Y}, {uv.X + uv.Width, uv.Y + uv.Height}, color);
    AddTriangle(i0, i1, i2);
    AddTriangle(i0, i2, i3);
}

void UiMesh::AddRectClipped(const Texture* texture, const Rect& r, const Rect& uv, const Color& color,
                            const Rect& cut) {
    const float x0 = std::max(r.X, cut.X), x1 = std::min(r.X + r.Width, cut.X + cut.Width);
    const float y0 = std::max(r.Y, cut.Y), y1 = std::min(r.Y + r.Height, cut.Y + cut.Height);
    if (x1 <= x0 || y1 <= y0 || r.Width <= 0 || r.Height <= 0) return;
    // Texture coordinates follow the cut: u grows with x, v grows downward (against y).
    const float u0 = uv.X + uv.Width * (x0 - r.X) / r.Width;
    const float u1 = uv.X + uv.Width * (x1 - r.X) / r.Width;
    // For a 100 by 50 rectangle at the origin with full texture, a cut of x 25..75 and y 10..60
    // leaves y 10..50, so u runs 0.25..0.75 and v runs 0..0.8.
    const float vTop = uv.Y + uv.Height * (r.Y + r.Height - y1) / r.Height;
    const float vBottom = uv.Y + uv.Height * (r.Y + r.Height - y0) / r.Height;
    AddRect(texture, {x0, y0, x1 - x0, y1 - y0}, {u0, vTop, u1 - u0, vBottom - vTop}, color);
}

}  // namespace engine
