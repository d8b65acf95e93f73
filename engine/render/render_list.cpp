/*
 * Empties and refills the lists that make up a frame, and counts what they hold. Scene and screen
 * content are cleared separately, so either can be rebuilt while the other stays. Screen batches
 * circulate between Screen and m_spareScreen to reuse their storage.
 */
#include "engine/render/render_list.h"

#include "engine/render/render_backend.h"

namespace engine {

ScreenBatch& RenderList::AddScreenBatch() {
    if (m_spareScreen.empty()) return Screen.emplace_back();
    Screen.push_back(std::move(m_spareScreen.back()));
    m_spareScreen.pop_back();
    ScreenBatch& b = Screen.back();
    // A reused batch still carries its last contents, so each field is reset by hand; clearing the
    // vectors keeps their capacity.
    b.Image = nullptr;
    b.Vertices.clear();
    b.Indices.clear();
    b.HasClip = false;
    b.Clip = {};
    return b;
}

void RenderList::ClearScene() {
    Camera = {};
    Light = {};
    Opaque.clear();
    Transparent.clear();
    Billboards.clear();
    BillboardBatches.clear();
    StripVertices.clear();
    StripIndices.clear();
    Strips.clear();
}

void RenderList::ClearScreen() {
    // Batches are moved, not destroyed, and AddScreenBatch takes them back.
    for (auto& b : Screen)
        m_spareScreen.push_back(std::move(b));
    Screen.clear();
}

size_t RenderList::TriangleCount() const {
    size_t n = 0;
    for (const auto* list : {&Opaque, &Transparent}) {
        for (const auto& d : *list)
            n += d.MeshData && d.Visible ? d.MeshData->GetTriangles(d.SubMesh).size() / 3 : 0;
    }
    // A billboard is a quad of two triangles: 10 billboards and 36 strip indices add 20 + 12.
    n += Billboards.size() * 2;
    n += StripIndices.size() / 3;
    for (const auto& b : Screen)
        n += b.Indices.size() / 3;
    return n;
}

RenderStats RenderStats::Of(const RenderList& list) {
    RenderStats stats;
    for (const auto* draws : {&list.Opaque, &list.Transparent}) {
        for (const auto& d : *draws)
            stats.MeshDraws += d.Visible ? 1 : 0;
    }
    stats.Billboards = static_cast<int>(list.Billboards.size());
    stats.StripDraws = static_cast<int>(list.Strips.size());
    for (const auto& b : list.Screen)
        stats.ScreenBatches += b.Indices.empty() ? 0 : 1;
    // Billboards count per batch, not singly: 5 meshes, 40 billboards in 2 batches, 1 strip and 3
    // screen batches make 11 calls.
    stats.DrawCalls = stats.MeshDraws + static_cast<int>(list.BillboardBatches.size()) + stats.StripDraws +
                      stats.ScreenBatches;
    stats.Triangles = list.TriangleCount();
    return stats;
}

void NullRenderBackend::Submit(const RenderList& list) {
    ++m_frames;
    m_stats = RenderStats::Of(list);
}

}  // namespace engine
