/*
 * Hands out dent buffers, reusing a set queued under the authored mesh's id when there is one, and
 * resets them on the way out rather than on return, so Give may take them back still dented.
 */
#include "vehicles/dent_mesh_pool.h"

DentBuffers DentMeshPool::Take(const std::shared_ptr<engine::Mesh>& authored, size_t zones) {
    DentBuffers buffers;
    auto found = m_free.find(authored->Id());
    if (found != m_free.end() && !found->second.empty()) {
        buffers = std::move(found->second.back());
        found->second.pop_back();
        // Same model, same sizes: the assignments reuse the pooled lists' storage.
        *buffers.Mesh = *authored;
    } else {
        buffers.Mesh = std::make_shared<engine::Mesh>(*authored);
    }
    // Laid out zone after zone: 3 zones of a 100-vertex mesh give 300 entries, with zone 1
    // starting at index 100.
    buffers.Offsets.assign(zones * authored->Vertices.size(), engine::Vector3(0.0f));
    buffers.Totals.assign(authored->Vertices.size(), engine::Vector3(0.0f));
    buffers.Rest.assign(authored->Vertices.begin(), authored->Vertices.end());
    return buffers;
}

void DentMeshPool::Give(const std::shared_ptr<engine::Mesh>& authored, DentBuffers buffers) {
    if (!authored || !buffers.Mesh) return;
    m_free[authored->Id()].push_back(std::move(buffers));
}

size_t DentMeshPool::CountPooled(const engine::Mesh& authored) const {
    auto found = m_free.find(authored.Id());
    return found == m_free.end() ? 0 : found->second.size();
}
