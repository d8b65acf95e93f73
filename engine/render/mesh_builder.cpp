/*
 * Builds meshes out of simple solids, each reduced to calls of Triangle and Quad. Those two choose
 * the winding from an outward hint, so shapes may list corners in either direction, and they
 * append fresh vertices per face, which is what keeps faces flat-shaded. AddVertex applies the
 * current transform and colour, and AddIndex files indices under the current sub-mesh, so the
 * setters affect only shapes added after them. Build hands everything over as a finished Mesh and
 * empties the builder's geometry for the next one.
 */
#include "engine/render/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace engine {
namespace {
// Expects a unit vector. Crossing with a nearly parallel one would give almost zero length and
// break normalize, so a steep v switches to Right: v = (0, 1, 0) gives (0, 0, -1).
Vector3 AnyPerpendicular(const Vector3& v) {
    const Vector3 other = std::abs(v.y) < 0.9f ? Math::Up : Math::Right;
    return glm::normalize(glm::cross(v, other));
}
}  // namespace

MeshBuilder::MeshBuilder(std::string name) : m_mesh(std::move(name)) {}

MeshBuilder& MeshBuilder::SetColor(const Color& color) {
    // Colors must stay one per vertex, so the first call fills in white for what was added before:
    // after one Box, 24 entries.
    if (!m_useColors) {
        m_mesh.Colors.assign(m_mesh.Vertices.size(), Color::White());
        m_useColors = true;
    }
    m_color = color;
    return *this;
}
MeshBuilder& MeshBuilder::SetSubMesh(int subMesh) {
    m_subMesh = std::max(0, subMesh);
    return *this;
}
MeshBuilder& MeshBuilder::SetTransform(const Matrix4& transform) {
    m_transform = transform;
    return *this;
}
MeshBuilder& MeshBuilder::SetTransform(const Vector3& position, const Quaternion& rotation,
                                       const Vector3& scale) {
    return SetTransform(Math::TRS(position, rotation, scale));
}

void MeshBuilder::AddVertex(const Vector3& p, const Vector2& uv) {
    // w = 1 lets the transform's translation act on the point; what is stored is already
    // transformed.
    m_mesh.Vertices.push_back(Vector3(m_transform * Vector4(p, 1.0f)));
    m_mesh.Uv.push_back(uv);
    if (m_useColors) m_mesh.Colors.push_back(m_color);
}
void MeshBuilder::AddIndex(int subMesh, uint32_t index) {
    // Skipped slots become empty lists, so using slot 2 first still leaves it at index 2 in the
    // built mesh.
    if (static_cast<int>(m_indices.size()) <= subMesh) m_indices.resize(static_cast<size_t>(subMesh) + 1);
    m_indices[static_cast<size_t>(subMesh)].push_back(index);
}

// The corners and outward share the space before m_transform. Only the sign of the dot product
// counts, so outward need not be unit length. For a = (0,0,0), b = (0,0,1), c = (1,0,0) the cross
// product is (0,1,0): an upward hint keeps the order, a downward one swaps b and c.
MeshBuilder& MeshBuilder::Triangle(const Vector3& a, const Vector3& b, const Vector3& c,
                                   const Vector3& outward) {
    const uint32_t base = static_cast<uint32_t>(m_mesh.Vertices.size());
    const bool flip = glm::dot(glm::cross(b - a, c - a), outward) < 0.0f;
    AddVertex(a, {0, 0});
    AddVertex(flip ? c : b, {0, 1});
    AddVertex(flip ? b : c, {1, 1});
    AddIndex(m_subMesh, base);
    AddIndex(m_subMesh, base + 1);
    AddIndex(m_subMesh, base + 2);
    return *this;
}

// Corners must run around the edge in either direction. Flipping turns a, b, c, d into a, d, c, b,
// and each corner keeps its own texture coordinate. The facing is judged from a, b, c alone, so
// the four points should be planar or nearly so.
MeshBuilder& MeshBuilder::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                               const Vector3& outward) {
    const uint32_t base = static_cast<uint32_t>(m_mesh.Vertices.size());
    const bool flip = glm::dot(glm::cross(b - a, c - a), outward) < 0.0f;
    AddVertex(a, {0, 0});
    AddVertex(flip ? d : b, flip ? Vector2(1, 0) : Vector2(0, 1));
    AddVertex(c, {1, 1});
    AddVertex(flip ? b : d, flip ? Vector2(0, 1) : Vector2(1, 0));
    // Two triangles split along the a-c diagonal, sharing its two vertices.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        AddIndex(m_subMesh, base + i);
    return *this;
}

MeshBuilder& MeshBuilder::Box(const Vector3& center, const Vector3& size) {
    const Vector3 h = size * 0.5f;
    // Picks a corner by signs: with size (2, 4, 6), p(-1, 1, 1) is center + (-1, 2, 3).
    auto p = [&](float x, float y, float z) { return center + Vector3(x * h.x, y * h.y, z * h.z); };
    Quad(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), Math::Up);
    Quad(p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), Math::Down);
    Quad(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), Math::Forward);
    Quad(p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), Math::Back);
    Quad(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), Math::Right);
    Quad(p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), Math::Left);
    return *this;
}

// Centred on center, with half the length to each side along axis. Every segment adds one side
// quad and one triangle per cap, 10 vertices in all, so 12 segments make 120.
MeshBuilder& MeshBuilder::Cylinder(const Vector3& center, float radius, float length, int segments,
                                   const Vector3& axis) {
    segments = std::max(3, segments);
    // A zero axis has no direction to normalize, so it falls back to Up.
    const Vector3 ax = Math::Normalized(axis) == Vector3(0.0f) ? Math::Up : glm::normalize(axis);
    const Vector3 u = AnyPerpendicular(ax);
    // u and v are perpendicular unit vectors across the axis, so u * cos + v * sin walks the rim.
    const Vector3 v = glm::cross(ax, u);
    const Vector3 top = center + ax * (length * 0.5f);
    const Vector3 bottom = center - ax * (length * 0.5f);
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * Math::Pi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2.0f * Math::Pi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vector3 d0 = u * std::cos(a0) + v * std::sin(a0);
        const Vector3 d1 = u * std::cos(a1) + v * std::sin(a1);
        // d0 + d1 points through the middle of the panel, which is its outward side.
        Quad(bottom + d0 * radius, top + d0 * radius, top + d1 * radius, bottom + d1 * radius, d0 + d1);
        Triangle(top, top + d0 * radius, top + d1 * radius, ax);
        Triangle(bottom, bottom + d0 * radius, bottom + d1 * radius, -ax);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Wheel(const Vector3& center, float radius, float width, int segments) {
    return Cylinder(center, radius, width, segments, Math::Right);
}

// An open tube without caps. Unlike Cylinder, center is the middle of the bottom rim and the wall
// rises from it by height. Facing inward just negates the hint, which makes Quad reverse the
// winding.
MeshBuilder& MeshBuilder::Tube(const Vector3& center, float radius, float height, int segments,
                               bool facingInward) {
    segments = std::max(3, segments);
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * Math::Pi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2.0f * Math::Pi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vector3 d0(std::cos(a0), 0, std::sin(a0));
        const Vector3 d1(std::cos(a1), 0, std::sin(a1));
        const Vector3 up(0, height, 0);
        const Vector3 out = (d0 + d1) * (facingInward ? -1.0f : 1.0f);
        Quad(center + d0 * radius, center + d0 * radius + up, center + d1 * radius + up, center + d1 * radius,
             out);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Cone(const Vector3& baseCenter, float radius, float height, int segments) {
    segments = std::max(3, segments);
    const Vector3 apex = baseCenter + Vector3(0, height, 0);
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * Math::Pi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2.0f * Math::Pi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vector3 p0 = baseCenter + Vector3(std::cos(a0), 0, std::sin(a0)) * radius;
        const Vector3 p1 = baseCenter + Vector3(std::cos(a1), 0, std::sin(a1)) * radius;
        const Vector3 mid = (p0 + p1) * 0.5f - baseCenter;
        // A side's normal rises by radius / height per unit outward. With radius 1 and height 2
        // that is 0.5 up for 1 out, at right angles to the slant (1, -2). The floor on height
        // avoids dividing by zero.
        Triangle(apex, p0, p1, mid + Vector3(0, radius * radius / std::max(height, 1e-4f), 0));
        Triangle(baseCenter, p0, p1, Math::Down);
    }
    return *this;
}

// Starts from the 12 corners and 20 faces of an icosahedron and splits each face in four per pass,
// pushing new points out to the unit sphere. Two passes give 320 faces; the clamp at 4 stops at
// 5120.
MeshBuilder& MeshBuilder::IcoSphere(const Vector3& center, float radius, int subdivisions) {
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (auto& p : v)
        p = glm::normalize(p);
    std::vector<glm::uvec3> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                     {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                     {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                     {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    subdivisions = std::clamp(subdivisions, 0, 4);
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
        auto mid = [&](uint32_t a, uint32_t b) {
            // Neighbouring faces walk their common edge in opposite directions; ordering the pair
            // gives both the same key, so the midpoint is made once.
            const auto key = std::minmax(a, b);
            auto it = midpoints.find(key);
            if (it != midpoints.end()) return it->second;
            v.push_back(glm::normalize(v[a] + v[b]));
            const uint32_t index = static_cast<uint32_t>(v.size() - 1);
            midpoints.emplace(key, index);
            return index;
        };
        std::vector<glm::uvec3> next;
        next.reserve(faces.size() * 4);
        for (const auto& f : faces) {
            const uint32_t ab = mid(f.x, f.y), bc = mid(f.y, f.z), ca = mid(f.z, f.x);
            // Three corner triangles, then the one in the middle.
            next.push_back({f.x, ab, ca});
            next.push_back({f.y, bc, ab});
            next.push_back({f.z, ca, bc});
            next.push_back({ab, bc, ca});
        }
        faces = std::move(next);
    }
    for (const auto& f : faces) {
        const Vector3 a = v[f.x], b = v[f.y], c = v[f.z];
        // Triangle copies the shared points for each face. Seen from the sphere's centre, a + b +
        // c points out through the face.
        Triangle(center + a * radius, center + b * radius, center + c * radius, a + b + c);
    }
    return *this;
}

// Rings run from the top pole (theta 0) to the bottom one. The first and last rows are triangles
// and the rest quads: 8 segments and 4 rings make 16 triangles and 16 quads.
MeshBuilder& MeshBuilder::UvSphere(const Vector3& center, float radius, int segments, int rings) {
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    auto point = [&](int ring, int seg) {
        const float theta = Math::Pi * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi = 2.0f * Math::Pi * static_cast<float>(seg) / static_cast<float>(segments);
        return Vector3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // At the top pole a and b coincide, at the bottom c and d do, so those rows leave out
            // the doubled corner.
            const Vector3 a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
            const Vector3 out = a + b + c + d;
            if (r == 0)
                Triangle(center + a * radius, center + c * radius, center + d * radius, out);
            else if (r == rings - 1)
                Triangle(center + a * radius, center + b * radius, center + d * radius, out);
            else
                Quad(center + a * radius, center + b * radius, center + c * radius, center + d * radius, out);
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::Disc(const Vector3& center, float radius, int segments, bool facingUp) {
    segments = std::max(3, segments);
    const Vector3 n = facingUp ? Math::Up : Math::Down;
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * Math::Pi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2.0f * Math::Pi * static_cast<float>(i + 1) / static_cast<float>(segments);
        // Taken before Triangle appends, so base + k reaches the three new vertices.
        const uint32_t base = static_cast<uint32_t>(m_mesh.Vertices.size());
        Triangle(center, center + Vector3(std::cos(a0), 0, std::sin(a0)) * radius,
                 center + Vector3(std::cos(a1), 0, std::sin(a1)) * radius, n);
        // Planar texture coordinates over the disc's square.
        for (uint32_t k = 0; k < 3; ++k) {
            // Stored vertices are already transformed, so the inverse brings them back to the
            // shape's own space; m_transform must be invertible. The centre then maps to (0.5,
            // 0.5) and the rim at +X to u = 1. Reading positions back also makes a swap of corners
            // by Triangle harmless.
            const Vector3 local = glm::inverse(m_transform) * Vector4(m_mesh.Vertices[base + k], 1.0f);
            m_mesh.Uv[base + k] = Vector2((local.x - center.x) / (2 * radius) + 0.5f,
                                          (local.z - center.z) / (2 * radius) + 0.5f);
        }
    }
    return *this;
}

// A flat band facing up, with no underside.
MeshBuilder& MeshBuilder::Ring(const Vector3& center, float innerRadius, float outerRadius, int segments) {
    segments = std::max(3, segments);
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * Math::Pi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2.0f * Math::Pi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vector3 d0(std::cos(a0), 0, std::sin(a0));
        const Vector3 d1(std::cos(a1), 0, std::sin(a1));
        Quad(center + d0 * innerRadius, center + d0 * outerRadius, center + d1 * outerRadius,
             center + d1 * innerRadius, Math::Up);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Wedge(const Vector3& center, const Vector3& size) {
    const Vector3 h = size * 0.5f;
    // Corners on the floor (y = -h.y) and the high back edge (z = +h.z, y = +h.y).
    const Vector3 fl = center + Vector3(-h.x, -h.y, -h.z), fr = center + Vector3(h.x, -h.y, -h.z);
    const Vector3 bl = center + Vector3(-h.x, -h.y, h.z), br = center + Vector3(h.x, -h.y, h.z);
    const Vector3 tl = center + Vector3(-h.x, h.y, h.z), tr = center + Vector3(h.x, h.y, h.z);
    // The sign of this cross product depends on the corner order, so the next line turns it
    // upward: size (2, 2, 2) gives (0, -4, 4), used as (0, 4, -4).
    const Vector3 slope = glm::cross(tr - fr, fl - fr);
    Quad(fl, tl, tr, fr, glm::dot(slope, Math::Up) >= 0 ? slope : -slope);
    Quad(fl, fr, br, bl, Math::Down);
    Quad(bl, br, tr, tl, Math::Forward);
    Triangle(fl, bl, tl, Math::Left);
    Triangle(fr, br, tr, Math::Right);
    return *this;
}

// Each cell has its own four vertices, so 4 divisions make 16 cells and 64 vertices.
MeshBuilder& MeshBuilder::Plane(const Vector3& center, float width, float depth, int divisions) {
    divisions = std::max(1, divisions);
    const float cw = width / static_cast<float>(divisions), cd = depth / static_cast<float>(divisions);
    const Vector3 origin = center - Vector3(width * 0.5f, 0, depth * 0.5f);
    for (int i = 0; i < divisions; ++i) {
        for (int j = 0; j < divisions; ++j) {
            const uint32_t base = static_cast<uint32_t>(m_mesh.Vertices.size());
            const Vector3 p0 = origin + Vector3(cw * static_cast<float>(i), 0, cd * static_cast<float>(j));
            Quad(p0, p0 + Vector3(0, 0, cd), p0 + Vector3(cw, 0, cd), p0 + Vector3(cw, 0, 0), Math::Up);
            for (uint32_t k = 0; k < 4; ++k) {
                const Vector3 local = glm::inverse(m_transform) * Vector4(m_mesh.Vertices[base + k], 1.0f);
                // Replaces Quad's per-cell coordinates with ones that run 0 to 1 over the whole
                // plane; with 4 divisions the first cell ends at u = 0.25.
                m_mesh.Uv[base + k] = Vector2((local.x - origin.x) / width, (local.z - origin.z) / depth);
            }
        }
    }
    return *this;
}

// height includes both caps: height 4 and radius 1 leave a body of 2, with poles at y = 2 and -2.
// At height 2 * radius or less the body is 0 and the shape is a sphere.
MeshBuilder& MeshBuilder::Capsule(const Vector3& center, float radius, float height, int segments) {
    segments = std::max(3, segments);
    const float body = std::max(0.0f, height - 2.0f * radius);
    const int capRings = 3;
    // Rings from the top pole down: cap rings, then the body, then the bottom cap.
    std::vector<std::pair<float, float>> rings;  // (y, ring radius)
    for (int r = 0; r <= capRings; ++r) {
        const float theta = 0.5f * Math::Pi * static_cast<float>(r) / static_cast<float>(capRings);
        rings.emplace_back(body * 0.5f + std::cos(theta) * radius, std::sin(theta) * radius);
    }
    for (int r = capRings; r >= 0; --r) {
        const float theta = 0.5f * Math::Pi * static_cast<float>(r) / static_cast<float>(capRings);
        rings.emplace_back(-body * 0.5f - std::cos(theta) * radius, std::sin(theta) * radius);
    }
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        const auto [y0, r0] = rings[r];
        const auto [y1, r1] = rings[r + 1];
        // Without a body the two equator rings coincide, and the band between them would have no
        // area.
        if (std::abs(y0 - y1) < 1e-6f && std::abs(r0 - r1) < 1e-6f) continue;
        for (int s = 0; s < segments; ++s) {
            const float a0 = 2.0f * Math::Pi * static_cast<float>(s) / static_cast<float>(segments);
            const float a1 = 2.0f * Math::Pi * static_cast<float>(s + 1) / static_cast<float>(segments);
            const Vector3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
            const Vector3 a = center + d0 * r0 + Vector3(0, y0, 0), b = center + d1 * r0 + Vector3(0, y0, 0);
            const Vector3 c = center + d1 * r1 + Vector3(0, y1, 0), d = center + d0 * r1 + Vector3(0, y1, 0);
            const Vector3 out = (a + b + c + d) * 0.25f - center;
            // A pole ring has radius 0, so two corners of the band merge and a triangle is enough.
            // The tolerance absorbs rounding in the sine.
            if (r0 < 1e-6f)
                Triangle(a, c, d, out);
            else if (r1 < 1e-6f)
                Triangle(a, b, c, out);
            else
                Quad(a, b, c, d, out);
        }
    }
    return *this;
}

// Vertices move first because SetTriangles checks indices against them, and normals need the
// triangles in place. The result is a new Mesh with its own id, not the builder's m_mesh.
std::shared_ptr<Mesh> MeshBuilder::Build() {
    auto mesh = std::make_shared<Mesh>(m_mesh.Name);
    mesh->Vertices = std::move(m_mesh.Vertices);
    mesh->Uv = std::move(m_mesh.Uv);
    if (m_useColors) mesh->Colors = std::move(m_mesh.Colors);
    for (size_t s = 0; s < m_indices.size(); ++s)
        mesh->SetTriangles(std::move(m_indices[s]), static_cast<int>(s));
    // A build without shapes still gets slot 0.
    if (mesh->SubMeshCount() == 0) mesh->SetSubMeshCount(1);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    const std::string name = m_mesh.Name;
    // Resets the moved-from lists, so the next shape's indices start at 0 again. The transform and
    // current sub-mesh stay as set.
    m_mesh = Mesh(name);
    m_indices.clear();
    m_useColors = false;
    m_color = Color::White();
    return mesh;
}

}  // namespace engine
