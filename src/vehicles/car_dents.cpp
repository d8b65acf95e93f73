/*
 * Pushes the vertices of a car's body meshes inward at each hit and eases them back on repair.
 * Attach swaps every authored mesh for a pooled copy and must run before anything can dent. Dent
 * and Repair change only the offsets, kept per zone and as a total, and mark the mesh; LateUpdate
 * rebuilds the marked ones. Points and offsets are in body space, so one dent runs across all
 * meshes, and Rebuild takes them back to each mesh's own space.
 */
#include "vehicles/car_dents.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "vehicles/car_damage_point.h"

using engine::Vector3;
namespace Math = engine::Math;

namespace {
// With w = 1 the matrix's translation acts on the point; TransformVector uses w = 0, so directions
// and offsets are not shifted.
Vector3 TransformPoint(const engine::Matrix4& m, const Vector3& p) {
    return Vector3(m * engine::Vector4(p, 1.0f));
}
Vector3 TransformVector(const engine::Matrix4& m, const Vector3& v) {
    return Vector3(m * engine::Vector4(v, 0.0f));
}
}  // namespace

// Only settings are copied: pooled buffers keep a single owner, and the copy needs its own Attach
// before it can dent.
CarDents::CarDents(const CarDents& other)
    : ComponentOf(other),
      m_bodyPath(other.m_bodyPath),
      m_meshPaths(other.m_meshPaths),
      m_radius(other.m_radius),
      m_depthPerCondition(other.m_depthPerCondition),
      m_maxZoneDepth(other.m_maxZoneDepth),
      m_keptCore(other.m_keptCore) {}

void CarDents::Attach(const std::vector<CarDamagePoint*>& zones) {
    // Returns the buffers of an earlier Attach and puts the authored meshes back, so the loop
    // below reads those and not a dented copy.
    ReleaseMeshes();
    m_zoneDepth.assign(zones.size(), 0.0f);
    m_body = GetTransform()->Find(m_bodyPath);
    if (!m_body) {
        engine::Log::Error("[CarDents] " + GetGameObject()->GetName() + " has no " + m_bodyPath);
        return;
    }
    const engine::Matrix4 worldToBody = m_body->WorldToLocalMatrix();
    DentMeshPool& pool = GetWorld()->GetSystem<DentMeshPool>();
    for (const std::string& path : m_meshPaths) {
        engine::Transform* node = path.empty() ? m_body : m_body->Find(path);
        auto* filter = node ? node->GetGameObject()->GetComponent<engine::MeshFilter>() : nullptr;
        if (!filter || !filter->GetSharedMesh()) {
            engine::Log::Warning("[CarDents] " + GetGameObject()->GetName() + " has no mesh at " +
                                 (path.empty() ? m_bodyPath : m_bodyPath + "/" + path));
            continue;
        }
        DentedMesh dented;
        dented.Filter.Reset(filter);
        dented.Authored = filter->GetSharedMesh();
        dented.Buffers = pool.Take(dented.Authored, zones.size());
        // Fixed from here on, so it holds only while the node keeps its place relative to the
        // body.
        dented.ToBody = worldToBody * node->LocalToWorldMatrix();
        dented.FromBody = glm::inverse(dented.ToBody);
        // Moves the rest positions to body space once, which spares Dent a transform per vertex
        // and hit. It relies on Take handing them out in the mesh's own space.
        for (Vector3& rest : dented.Buffers.Rest)
            rest = TransformPoint(dented.ToBody, rest);
        filter->SetSharedMesh(dented.Buffers.Mesh);
        // The empty path means the body node itself; its mesh alone gives the middle and half
        // sizes by which dents are aimed and limited.
        if (path.empty()) {
            const engine::Bounds& bounds = dented.Authored->GetBounds();
            m_bodyCenter = TransformPoint(dented.ToBody, bounds.Center());
            m_bodyExtents = glm::abs(TransformVector(dented.ToBody, bounds.Extents()));
        }
        m_meshes.push_back(std::move(dented));
    }
}

void CarDents::Dent(const Vector3& worldPoint, const Vector3& worldDirection, float conditionLost, int zone) {
    if (!m_body || conditionLost <= 0.0f || zone < 0 || zone >= static_cast<int>(m_zoneDepth.size())) return;
    float& zoneDepth = m_zoneDepth[static_cast<size_t>(zone)];
    // The cap is per zone: with a cap of 0.2 and 0.15 already used, even the hardest hit adds no
    // more than 0.05.
    const float depth = std::min(conditionLost * m_depthPerCondition, m_maxZoneDepth - zoneDepth);
    if (depth <= 0.0f) return;
    zoneDepth += depth;

    const engine::Matrix4 worldToBody = m_body->WorldToLocalMatrix();
    const Vector3 point = TransformPoint(worldToBody, worldPoint);
    Vector3 inward = TransformVector(worldToBody, worldDirection);
    const Vector3 toMiddle = m_bodyCenter - point;
    if (Math::SqrMagnitude(inward) < 1e-8f) inward = toMiddle;
    if (Math::SqrMagnitude(inward) < 1e-8f) return;
    inward = Math::Normalized(inward);
    // A push recorded from the far side still dents the side that was hit.
    if (Math::Dot(inward, toMiddle) < 0.0f) inward = -inward;

    const float radiusSqr = m_radius * m_radius;
    for (DentedMesh& dented : m_meshes) {
        const std::vector<Vector3>& rest = dented.Buffers.Rest;
        // Offsets lie zone after zone: in a mesh of 100 vertices, vertex 5 of zone 2 is at 2 x 100
        // + 5 = 205.
        Vector3* offsets = dented.Buffers.Offsets.data() + static_cast<size_t>(zone) * rest.size();
        Vector3* totals = dented.Buffers.Totals.data();
        for (size_t i = 0; i < rest.size(); ++i) {
            const float distanceSqr = Math::SqrMagnitude(rest[i] - point);
            // This test is needed for more than speed: beyond the radius t turns negative, and its
            // square would push distant vertices as well.
            if (distanceSqr >= radiusSqr) continue;
            // Smooth bowl: full depth at the contact, flat at the rim.
            const float t = 1.0f - distanceSqr / radiusSqr;
            // At half the radius t is 1 - 0.25 = 0.75, so the vertex moves by 0.5625 of the depth.
            const Vector3 push = inward * (depth * t * t);
            // The same push goes into both, so the totals remain the sum over all zones, while
            // Repair can still undo one zone alone.
            offsets[i] += push;
            totals[i] += push;
            dented.Changed = true;
        }
    }
}

void CarDents::LateUpdate() {
    // Every hit of the frame (a pile-up gives several per physics step) reaches the drawn mesh at once.
    // With nothing drawn (headless rounds) the mesh waits: the dents themselves are already in the
    // offsets, which are the state; the drawn copy catches up on the first frame that is drawn.
    const auto* render = GetWorld()->FindSystem<engine::RenderSystem>();
    // Only a render system that is not drawing holds the rebuild back; a world without one still
    // rebuilds.
    if (render && !render->Drawing()) return;
    for (DentedMesh& dented : m_meshes) {
        if (dented.Changed) Rebuild(dented);
    }
}

void CarDents::Repair(const std::vector<float>& shareRepaired) {
    if (!m_body) return;
    bool repaired = false;
    for (size_t z = 0; z < m_zoneDepth.size(); ++z) {
        // A zone beyond the end of a shorter list counts as not repaired.
        const float share = z < shareRepaired.size() ? std::clamp(shareRepaired[z], 0.0f, 1.0f) : 0.0f;
        if (share <= 0.0f || m_zoneDepth[z] <= 0.0f) continue;
        // Depth and offsets shrink by the same factor: share 0.5 halves both, which also gives the
        // zone room for new dents under its cap.
        m_zoneDepth[z] *= 1.0f - share;
        repaired = true;
        for (DentedMesh& dented : m_meshes) {
            const size_t count = dented.Buffers.Rest.size();
            Vector3* offsets = dented.Buffers.Offsets.data() + z * count;
            for (size_t i = 0; i < count; ++i)
                offsets[i] *= 1.0f - share;
        }
    }
    if (!repaired) return;
    for (DentedMesh& dented : m_meshes) {
        const size_t count = dented.Buffers.Rest.size();
        // The totals are summed anew, since each zone may have gone back by a different share and
        // no single factor fits them.
        std::fill(dented.Buffers.Totals.begin(), dented.Buffers.Totals.end(), Vector3(0.0f));
        for (size_t z = 0; z < m_zoneDepth.size(); ++z) {
            const Vector3* offsets = dented.Buffers.Offsets.data() + z * count;
            for (size_t i = 0; i < count; ++i)
                dented.Buffers.Totals[i] += offsets[i];
        }
        dented.Changed = true;
    }
}

void CarDents::Restore() {
    std::fill(m_zoneDepth.begin(), m_zoneDepth.end(), 0.0f);
    for (DentedMesh& dented : m_meshes) {
        std::fill(dented.Buffers.Offsets.begin(), dented.Buffers.Offsets.end(), Vector3(0.0f));
        std::fill(dented.Buffers.Totals.begin(), dented.Buffers.Totals.end(), Vector3(0.0f));
        // No rebuild is wanted: it would replace the authored normals, copied back below, with
        // recalculated ones.
        dented.Changed = false;
        engine::Mesh& mesh = *dented.Buffers.Mesh;
        mesh.Vertices = dented.Authored->Vertices;
        mesh.Normals = dented.Authored->Normals;
        mesh.MarkChanged();
    }
}

Vector3 CarDents::TotalOffset(const DentedMesh& dented, size_t vertex) const {
    const Vector3 total = dented.Buffers.Totals[vertex];
    // Leaves untouched vertices alone and keeps the division by length below away from zero.
    if (total == Vector3(0.0f)) return total;

    // Along its push, a vertex stops short of the body's middle by the kept core, and one that starts
    // inside the core does not move along it at all: a dent never reaches through to the other side.
    const float length = Math::Magnitude(total);
    const Vector3 along = total / length;
    const Vector3& rest = dented.Buffers.Rest[vertex];
    // Half the size of the body's box, measured along the push.
    const float halfAlong = std::fabs(along.x) * m_bodyExtents.x + std::fabs(along.y) * m_bodyExtents.y +
                            std::fabs(along.z) * m_bodyExtents.z;
    const float start = Math::Dot(rest - m_bodyCenter, along);
    // Start is negative on the side that was hit. With half size 1 and a kept core of 0.4, a
    // vertex at -0.9 may go to -0.4, a reach of 0.5; one at -0.2 has a reach of 0.
    const float allowed = std::max(start, -m_keptCore * halfAlong);
    // The upper limit holds where dents of several zones overlap, so together they move a vertex
    // no further than one zone's cap.
    const float reach = std::clamp(allowed - start, 0.0f, m_maxZoneDepth);
    return length > reach ? along * reach : total;
}

void CarDents::Rebuild(DentedMesh& dented) {
    dented.Changed = false;
    engine::Mesh& mesh = *dented.Buffers.Mesh;
    const std::vector<Vector3>& authored = dented.Authored->Vertices;
    // Starts from the authored vertices each time, so repeated rebuilds do not add the same dent
    // again.
    for (size_t i = 0; i < authored.size(); ++i)
        mesh.Vertices[i] = authored[i] + TransformVector(dented.FromBody, TotalOffset(dented, i));
    // The bounds stay the authored ones: dents only go inward, so they still hold the mesh.
    mesh.RecalculateNormals();
}

float CarDents::ZoneDepth(int zone) const {
    if (zone < 0 || zone >= static_cast<int>(m_zoneDepth.size())) return 0.0f;
    return m_zoneDepth[static_cast<size_t>(zone)];
}

// Measured in body space after the limits of TotalOffset and taken from the offsets, so it is
// current even while the drawn mesh still waits for its rebuild.
float CarDents::VertexOffset(int mesh, int vertex) const {
    if (mesh < 0 || mesh >= static_cast<int>(m_meshes.size())) return 0.0f;
    const DentedMesh& dented = m_meshes[static_cast<size_t>(mesh)];
    if (vertex < 0 || vertex >= static_cast<int>(dented.Authored->Vertices.size())) return 0.0f;
    return Math::Magnitude(TotalOffset(dented, static_cast<size_t>(vertex)));
}

// Gives the raw pushes per zone, before TotalOffset limits them. The static empty list gives a bad
// index something to refer to; a real result must not be held past ReleaseMeshes.
const std::vector<engine::Vector3>& CarDents::ZoneOffsets(int mesh) const {
    static const std::vector<engine::Vector3> none;
    if (mesh < 0 || mesh >= static_cast<int>(m_meshes.size())) return none;
    return m_meshes[static_cast<size_t>(mesh)].Buffers.Offsets;
}

void CarDents::ReleaseMeshes() {
    if (m_meshes.empty()) return;
    DentMeshPool& pool = GetWorld()->GetSystem<DentMeshPool>();
    for (DentedMesh& dented : m_meshes) {
        engine::MeshFilter* filter = dented.Filter.Get();
        // The authored mesh returns only where the filter still shows this copy; a mesh set by
        // other code since then stays. This comes before Give, which moves the buffers away.
        if (filter && filter->GetSharedMesh() == dented.Buffers.Mesh) filter->SetSharedMesh(dented.Authored);
        pool.Give(dented.Authored, std::move(dented.Buffers));
    }
    m_meshes.clear();
}

// Returns the pooled buffers when the car goes, and does nothing if no mesh was attached.
void CarDents::OnDestroy() {
    ReleaseMeshes();
}
