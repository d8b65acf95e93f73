/*
 * Holds the mesh's index lists, derived normals and box, and the identity that caches key on.
 * Vertices come first, since SetTriangles checks indices against them; normals and bounds are then
 * computed from what is stored. Each constructed mesh takes a new id, while later edits keep the
 * id and raise the version.
 */
#include "engine/render/mesh.h"

#include <atomic>

#include "engine/base/log.h"

namespace engine {
namespace {
// Atomic, so meshes built on different threads still get distinct ids; counting starts at 1.
std::atomic<uint64_t> g_nextMeshId{1};
// GetTriangles returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<uint32_t> c_noIndices;
}  // namespace

void Bounds::Encapsulate(const Vector3& p) {
    Min = glm::min(Min, p);
    Max = glm::max(Max, p);
}
bool Bounds::Contains(const Vector3& p) const {
    return p.x >= Min.x && p.y >= Min.y && p.z >= Min.z && p.x <= Max.x && p.y <= Max.y && p.z <= Max.z;
}

Mesh::Mesh() : m_id(g_nextMeshId++) {}
Mesh::Mesh(std::string name) : Name(std::move(name)), m_id(g_nextMeshId++) {}
Mesh::Mesh(const Mesh& other)
    : Name(other.Name),
      Vertices(other.Vertices),
      Normals(other.Normals),
      Uv(other.Uv),
      Colors(other.Colors),
      m_subMeshes(other.m_subMeshes),
      m_bounds(other.m_bounds),
      m_id(g_nextMeshId++) {}
// The target keeps its own m_id and raises its version, so a copy cached under that id is seen as
// stale. Temporaries come through here too, as the class has no move assignment.
Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    Name = other.Name;
    Vertices = other.Vertices;
    Normals = other.Normals;
    Uv = other.Uv;
    Colors = other.Colors;
    m_subMeshes = other.m_subMeshes;
    m_bounds = other.m_bounds;
    MarkChanged();
    return *this;
}

void Mesh::SetSubMeshCount(int count) {
    m_subMeshes.resize(static_cast<size_t>(std::max(0, count)));
    MarkChanged();
}

const std::vector<uint32_t>& Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= SubMeshCount()) return c_noIndices;
    return m_subMeshes[static_cast<size_t>(subMesh)];
}

// All checks run before anything is stored, so a refused call leaves the mesh as it was. An empty
// list passes and clears the slot.
bool Mesh::SetTriangles(std::vector<uint32_t> indices, int subMesh) {
    if (subMesh < 0) {
        Log::Error("[Mesh] " + Name + ": negative sub-mesh index");
        return false;
    }
    if (indices.size() % 3 != 0) {
        Log::Error("[Mesh] " + Name + ": index count " + std::to_string(indices.size()) +
                   " is not a whole number of triangles");
        return false;
    }
    for (uint32_t i : indices) {
        if (i >= Vertices.size()) {
            Log::Error("[Mesh] " + Name + ": index " + std::to_string(i) + " past the " +
                       std::to_string(Vertices.size()) + " vertices");
            return false;
        }
    }
    if (subMesh >= SubMeshCount()) m_subMeshes.resize(static_cast<size_t>(subMesh) + 1);
    m_subMeshes[static_cast<size_t>(subMesh)] = std::move(indices);
    MarkChanged();
    return true;
}

size_t Mesh::TriangleCount() const {
    size_t n = 0;
    for (const auto& s : m_subMeshes)
        n += s.size() / 3;
    return n;
}

void Mesh::RecalculateNormals() {
    Normals.assign(Vertices.size(), Vector3(0.0f));
    for (const auto& sub : m_subMeshes) {
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            const uint32_t a = sub[t], b = sub[t + 1], c = sub[t + 2];
            // Vertices is public and may have shrunk since SetTriangles checked these indices.
            if (a >= Vertices.size() || b >= Vertices.size() || c >= Vertices.size()) continue;
            // Clockwise front faces in a left-handed space: (b - a) x (c - a) points out of the front.
            const Vector3 n = glm::cross(Vertices[b] - Vertices[a], Vertices[c] - Vertices[a]);
            // The cross product's length is twice the triangle's area, so larger faces pull a
            // shared normal harder.
            Normals[a] += n;
            Normals[b] += n;
            Normals[c] += n;
        }
    }
    for (auto& n : Normals)
        n = Math::Normalized(n);
    MarkChanged();
}

void Mesh::RecalculateBounds() {
    if (Vertices.empty()) {
        m_bounds = {};
        return;
    }
    // Starting from a real vertex keeps the origin out of the box: x from 5 to 7 gives Min 5, not
    // 0.
    m_bounds.Min = m_bounds.Max = Vertices[0];
    for (const auto& v : Vertices)
        m_bounds.Encapsulate(v);
}

void Mesh::Clear() {
    Vertices.clear();
    Normals.clear();
    Uv.clear();
    Colors.clear();
    m_subMeshes.clear();
    m_bounds = {};
    MarkChanged();
}

}  // namespace engine
