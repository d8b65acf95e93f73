#pragma once
// Builds low-poly meshes from primitives. Every face gets its own vertices, so the result is
// flat-shaded. Primitives are placed by their centre (and the builder's current transform), face
// outward, and take the current colour and sub-mesh.
#include <memory>
#include <string>

#include "engine/render/mesh.h"

namespace engine {

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name = "Mesh");

    // Vertex colour of what follows; using it once gives the mesh a colour per vertex (white elsewhere).
    MeshBuilder& SetColor(const Color& color);
    // Sub-mesh (material slot) of what follows.
    MeshBuilder& SetSubMesh(int subMesh);
    // Placement applied to what follows (identity at start).
    MeshBuilder& SetTransform(const Matrix4& transform);
    MeshBuilder& SetTransform(const Vector3& position, const Quaternion& rotation,
                              const Vector3& scale = Vector3(1.0f));
    MeshBuilder& ResetTransform() { return SetTransform(Matrix4(1.0f)); }

    // One triangle / quad; the winding is made to face `outward` (a direction).
    MeshBuilder& Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& outward);
    MeshBuilder& Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                      const Vector3& outward);

    MeshBuilder& Box(const Vector3& center, const Vector3& size);
    // Closed cylinder along `axis` (Up by default): radius, length along the axis, side count.
    MeshBuilder& Cylinder(const Vector3& center, float radius, float length, int segments = 12,
                          const Vector3& axis = Math::Up);
    // A wheel: a cylinder along X (the car's right), `width` across.
    MeshBuilder& Wheel(const Vector3& center, float radius, float width, int segments = 10);
    // Open tube wall along Y; faces outward, or inward (an arena rim seen from inside).
    MeshBuilder& Tube(const Vector3& center, float radius, float height, int segments, bool facingInward);
    MeshBuilder& Cone(const Vector3& baseCenter, float radius, float height, int segments = 12);
    // Subdivided icosahedron: 20 triangles at 0, 80 at 1, 320 at 2.
    MeshBuilder& IcoSphere(const Vector3& center, float radius, int subdivisions = 1);
    MeshBuilder& UvSphere(const Vector3& center, float radius, int segments = 12, int rings = 8);
    // Flat disc facing up (+Y), or down when `facingUp` is false.
    MeshBuilder& Disc(const Vector3& center, float radius, int segments = 24, bool facingUp = true);
    // Flat ring (annulus) facing up.
    MeshBuilder& Ring(const Vector3& center, float innerRadius, float outerRadius, int segments = 24);
    // Ramp rising along +Z from the floor at -size.z/2 to size.y at +size.z/2.
    MeshBuilder& Wedge(const Vector3& center, const Vector3& size);
    // Flat rectangle facing up, `divisions` cells along each side; uv spans it once.
    MeshBuilder& Plane(const Vector3& center, float width, float depth, int divisions = 1);
    // Cylinder with half-sphere-ish caps along Y; `height` is the full height including the caps.
    MeshBuilder& Capsule(const Vector3& center, float radius, float height, int segments = 10);

    // Normals (flat) and bounds are computed; the builder can be reused afterwards (it is emptied).
    std::shared_ptr<Mesh> Build();
    const Mesh& Peek() const { return m_mesh; }

private:
    void AddVertex(const Vector3& p, const Vector2& uv);
    void AddIndex(int subMesh, uint32_t index);

    Mesh m_mesh;
    std::vector<std::vector<uint32_t>> m_indices;
    Matrix4 m_transform{1.0f};
    Color m_color = Color::White();
    bool m_useColors = false;
    int m_subMesh = 0;
};

}  // namespace engine
