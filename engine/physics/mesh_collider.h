#pragma once
// Static triangle mesh (arena floors, ramps, walls). Vertices are in the object's local space; every
// three indices make one triangle. A mesh collider never moves as part of a body: on a Rigidbody it is
// left out (with a warning). Keep flat floors as boxes where possible, triangle meshes cost more per
// contact.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public ComponentOf<MeshCollider, Collider> {
public:
    MeshCollider() = default;
    MeshCollider(const MeshCollider& other);

    // Replaces the mesh; index values past the vertex list are reported and the mesh is left empty.
    void SetMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices);
    const std::vector<Vector3>& GetVertices() const { return m_vertices; }
    const std::vector<uint32_t>& GetIndices() const { return m_indices; }

    btCollisionShape* CreateShape(const Vector3& scale) const override;
    float Volume(const Vector3& scale) const override;
    bool CanBeDynamic() const override { return false; }

private:
    std::vector<Vector3> m_vertices;
    std::vector<uint32_t> m_indices;
};

}  // namespace engine
