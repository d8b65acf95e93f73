#pragma once
// Triangle mesh on the CPU: positions, normals, texture coordinates, optional vertex colours and one
// index list per sub-mesh (each sub-mesh is drawn with the renderer's material of the same slot).
// Front faces wind clockwise seen from outside (left-handed, as the engine's space).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/color.h"
#include "engine/base/math.h"

namespace engine {

// Axis-aligned box.
struct Bounds {
    Vector3 Min{0.0f};
    Vector3 Max{0.0f};
    Vector3 Center() const { return (Min + Max) * 0.5f; }
    Vector3 Size() const { return Max - Min; }
    Vector3 Extents() const { return (Max - Min) * 0.5f; }
    void Encapsulate(const Vector3& p);
    bool Contains(const Vector3& p) const;
};

class Mesh {
public:
    Mesh();
    explicit Mesh(std::string name);
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    std::string Name;
    std::vector<Vector3> Vertices;
    std::vector<Vector3> Normals;  // one per vertex (empty: the backend uses face normals of zero)
    std::vector<Vector2> Uv;       // one per vertex, or empty
    std::vector<Color> Colors;     // one per vertex, or empty (white)

    int SubMeshCount() const { return static_cast<int>(m_subMeshes.size()); }
    void SetSubMeshCount(int count);
    // Triangle indices of one sub-mesh (three per triangle); empty for an unknown sub-mesh.
    const std::vector<uint32_t>& GetTriangles(int subMesh = 0) const;
    // Replaces a sub-mesh's indices (the sub-mesh list grows as needed). Indices past the vertex list
    // or a count that is not a multiple of three are refused with a log message.
    bool SetTriangles(std::vector<uint32_t> indices, int subMesh = 0);
    size_t TriangleCount() const;

    // Per-vertex normals from the faces that use each vertex (area-weighted). A mesh whose faces do
    // not share vertices (what MeshBuilder makes) comes out flat-shaded.
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& GetBounds() const { return m_bounds; }
    void SetBounds(const Bounds& b) { m_bounds = b; }
    // Empties every list.
    void Clear();

    // Backends cache GPU copies by Id and re-upload when Version changes: call MarkChanged() after
    // editing the lists directly (SetTriangles and the Recalculate calls do it).
    uint64_t Id() const { return m_id; }
    uint64_t Version() const { return m_version; }
    void MarkChanged() { ++m_version; }

private:
    std::vector<std::vector<uint32_t>> m_subMeshes;
    Bounds m_bounds;
    uint64_t m_id;
    uint64_t m_version = 1;
};

}  // namespace engine
