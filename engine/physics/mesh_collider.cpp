/*
 * Stores a triangle list in local space and turns it into a Bullet shape on request. SetMesh
 * checks and keeps the arrays and marks the shape dirty; CreateShape reads them later, bakes the
 * scale into a copy and returns a shape that carries its own triangles. A later SetMesh therefore
 * does not alter a shape already built.
 */
#include "engine/physics/mesh_collider.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/base/log.h"

namespace engine {
namespace {

// A triangle-mesh shape that owns its triangles (Bullet's shape only points at them).
class OwnedMeshShape : public btBvhTriangleMeshShape {
public:
    // The base is built first, while `mesh` still holds the pointer; moving it into m_mesh leaves
    // the triangles at the same address.
    explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> mesh)
        : btBvhTriangleMeshShape(mesh.get(), true), m_mesh(std::move(mesh)) {}

private:
    std::unique_ptr<btTriangleMesh> m_mesh;
};

}  // namespace

MeshCollider::MeshCollider(const MeshCollider& other)
    : ComponentOf<MeshCollider, Collider>(other), m_vertices(other.m_vertices), m_indices(other.m_indices) {}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<uint32_t> indices) {
    // Four indices fail here (4 % 3 is 1); an empty index list passes and leaves no triangles.
    bool valid = indices.size() % 3 == 0;
    for (uint32_t index : indices)
        valid = valid && index < vertices.size();
    if (!valid) {
        Log::Error("[MeshCollider] '" + (GetGameObject() ? GetGameObject()->GetName() : std::string()) +
                   "': indices must come in threes and stay below the vertex count (" +
                   std::to_string(vertices.size()) + ")");
        vertices.clear();
        indices.clear();
    }
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    MarkShapeDirty();
}

btCollisionShape* MeshCollider::CreateShape(const Vector3& scale) const {
    // Covers a collider whose mesh was never set as well as one whose data was rejected.
    if (m_indices.empty()) return new btEmptyShape();
    auto mesh = std::make_unique<btTriangleMesh>(true, false);
    auto scaled = [&](uint32_t i) {
        const Vector3 v = m_vertices[i] * scale;
        return btVector3(v.x, v.y, v.z);
    };
    for (size_t i = 0; i + 2 < m_indices.size(); i += 3)
        mesh->addTriangle(scaled(m_indices[i]), scaled(m_indices[i + 1]), scaled(m_indices[i + 2]), false);
    return new OwnedMeshShape(std::move(mesh));
}

float MeshCollider::Volume(const Vector3&) const {
    return 0.0f;
}

}  // namespace engine
