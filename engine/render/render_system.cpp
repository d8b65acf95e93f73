/*
 * Turns the registered scene components into one flat draw list per frame and hands it to a
 * backend. The render stage calls Gather, which clears the scene part of m_list, fills in screen
 * size, settings, camera and light, and then runs the gatherers for each kind of component. The
 * camera data has to come first, because culling, depth sorting and ribbon orientation read it
 * back from m_list. Submission waits for the end of the frame, so screen batches appended in
 * between go out with the scene.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <array>

#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skid_marks.h"
#include "engine/render/strip_renderers.h"
#include "engine/scene/world.h"

namespace engine {
namespace {
// Erases the first match and keeps the order of the rest, which matters because MainLight takes
// the front entry and MainCamera settles equal depths by position. An item that is not in the list
// is ignored.
template <typename T>
void RemoveFrom(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}
}  // namespace

// Starting with a null backend lets m_backend be dereferenced without a check. The default
// materials are members, so list entries can point at them.
RenderSystem::RenderSystem(World& world)
    : WorldSystem(world), m_backend(std::make_unique<NullRenderBackend>()) {
    m_defaultMaterial.Name = "Default";
    m_defaultParticleMaterial.Name = "Default-Particle";
    m_defaultParticleMaterial.Kind = MaterialKind::Particle;
    m_defaultStripMaterial.Name = "Default-Strip";
    m_defaultStripMaterial.Kind = MaterialKind::Particle;
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    m_backend = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

std::unique_ptr<RenderBackend> RenderSystem::TakeBackend() {
    std::unique_ptr<RenderBackend> backend = std::move(m_backend);
    // The move left m_backend empty; it is refilled at once because GetBackend, LastStats and
    // OnEndOfFrame dereference it directly.
    m_backend = std::make_unique<NullRenderBackend>();
    return backend;
}

void RenderSystem::Remove(MeshRenderer* r) {
    RemoveFrom(m_renderers, r);
}
void RenderSystem::Remove(Camera* c) {
    RemoveFrom(m_cameras, c);
}
void RenderSystem::Remove(Light* l) {
    RemoveFrom(m_lights, l);
}
void RenderSystem::Remove(ParticleSystem* p) {
    RemoveFrom(m_particles, p);
}
void RenderSystem::Remove(TrailRenderer* t) {
    RemoveFrom(m_trails, t);
}
void RenderSystem::Remove(LineRenderer* l) {
    RemoveFrom(m_lines, l);
}
void RenderSystem::Remove(SkidMarks* s) {
    RemoveFrom(m_skids, s);
}

Camera* RenderSystem::MainCamera() const {
    Camera* best = nullptr;
    for (Camera* c : m_cameras) {
        // The strict comparison lets the camera registered first win a tie: depths 0, 5, 5 pick
        // the second one. With no cameras the result is null.
        if (!best || c->Depth > best->Depth) best = c;
    }
    return best;
}

Light* RenderSystem::MainLight() const {
    return m_lights.empty() ? nullptr : m_lights.front();
}

void RenderSystem::OnRenderStage() {
    if (m_drawing) Gather();
}

void RenderSystem::OnEndOfFrame() {
    if (m_drawing) m_backend->Submit(m_list);
    // Runs even with drawing off, since other systems may still have appended batches that would
    // otherwise pile up from frame to frame.
    m_list.ClearScreen();
}

void RenderSystem::Gather() {
    m_list.ClearScene();
    const ApplicationState& app = m_world.GetApplication();
    m_list.ScreenWidth = app.ScreenWidth;
    m_list.ScreenHeight = app.ScreenHeight;
    m_list.Settings = Settings;

    Camera* camera = MainCamera();
    if (!camera) return;
    CameraData& cam = m_list.Camera;
    const Transform* ct = camera->GetTransform();
    cam.Valid = true;
    cam.View = camera->ViewMatrix();
    cam.Projection = camera->ProjectionMatrix();
    cam.ViewProjection = cam.Projection * cam.View;
    cam.Position = ct->GetPosition();
    cam.Forward = ct->Forward();
    cam.Up = ct->Up();
    cam.Right = ct->Right();
    cam.NearClip = camera->NearClip;
    cam.FarClip = camera->FarClip;
    cam.ClearFlags = camera->ClearFlags;
    cam.BackgroundColor = camera->BackgroundColor;

    if (Light* light = MainLight()) {
        LightData& l = m_list.Light;
        l.Valid = true;
        l.Direction = light->Direction();
        if (l.Direction == Vector3(0.0f)) l.Direction = Math::Down;
        l.LightColor = light->LightColor;
        l.Intensity = light->Intensity;
        l.Shadows = light->Shadows;
        l.ShadowStrength = light->ShadowStrength;
    }

    GatherMeshes();
    GatherParticles();
    GatherTrails();
    GatherLines();
    GatherSkids();
}

// Emits one draw per non-empty submesh. The draws hold raw mesh and material pointers, so both
// must live until the list is submitted.
void RenderSystem::GatherMeshes() {
    const CameraData& cam = m_list.Camera;
    const auto planes = FrustumPlanes(cam.ViewProjection);
    for (MeshRenderer* r : m_renderers) {
        const MeshFilter* filter = r->GetComponent<MeshFilter>();
        const Mesh* mesh = filter ? filter->GetSharedMesh().get() : nullptr;
        if (!mesh || mesh->Vertices.empty()) continue;
        const Matrix4 world = r->GetTransform()->LocalToWorldMatrix();
        const Vector3 center(world * Vector4(mesh->GetBounds().Center(), 1.0f));
        const float depth = glm::dot(center - cam.Position, cam.Forward);
        // The columns of the world matrix are the object's scaled axes. Taking the longest keeps
        // the sphere large enough under uneven scale: half extents (1, 2, 2) have length 3, so
        // scales (1, 1, 2) give a radius of 6.
        const float scale = std::max(
            {glm::length(Vector3(world[0])), glm::length(Vector3(world[1])), glm::length(Vector3(world[2]))});
        const Vector3 extents = mesh->GetBounds().Extents();
        const float radius = glm::length(extents) * scale;
        const bool visible = SphereVisible(planes, center, radius);
        // The local box's half extents projected on the world's up axis.
        const float bottom = center.y - (std::abs(world[0].y) * extents.x + std::abs(world[1].y) * extents.y +
                                         std::abs(world[2].y) * extents.z);
        // Out of view and casting no shadow: nothing to draw.
        if (!visible && !r->CastShadows) continue;
        for (int s = 0; s < mesh->SubMeshCount(); ++s) {
            if (mesh->GetTriangles(s).empty()) continue;
            MeshDraw d;
            d.MeshData = mesh;
            d.SubMesh = s;
            const Material* m = r->GetMaterialForSubMesh(s);
            d.MaterialData = m ? m : &m_defaultMaterial;
            d.World = world;
            d.Tint = r->GetColor(s);
            d.TextureOffset = r->GetTextureOffset(s);
            d.CastShadows = r->CastShadows;
            d.ReceiveShadows = r->ReceiveShadows;
            d.ViewDepth = depth;
            d.BoundsCenter = center;
            d.BoundsRadius = radius;
            d.BoundsBottom = bottom;
            d.Visible = visible;
            const MaterialKind kind = d.MaterialData->Kind;
            if (kind == MaterialKind::Transparent || kind == MaterialKind::Particle) {
                if (visible) m_list.Transparent.push_back(d);  // transparent draws cast no shadow
            } else {
                // A draw outside the view is kept here because its shadow may still fall inside
                // it; Visible carries the difference.
                m_list.Opaque.push_back(d);
            }
        }
    }
    // Farthest first, so nearer surfaces blend over those behind. Submeshes of one renderer have
    // equal depth, and the stable sort keeps them in submesh order.
    std::stable_sort(m_list.Transparent.begin(), m_list.Transparent.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.ViewDepth > b.ViewDepth; });
}

void RenderSystem::GatherParticles() {
    for (ParticleSystem* ps : m_particles) {
        if (!ps->RendererEnabled || ps->ParticleCount() == 0) continue;
        BillboardBatch batch;
        batch.MaterialData = ps->RenderMaterial ? ps->RenderMaterial.get() : &m_defaultParticleMaterial;
        // The batch is a range in a shared array: with 30 billboards already there and 12
        // particles, First is 30 and Count becomes 12.
        batch.First = static_cast<uint32_t>(m_list.Billboards.size());
        for (const Particle& p : ps->Particles()) {
            Billboard b;
            b.Position = ps->WorldPosition(p);
            b.Size = ps->CurrentSize(p);
            b.Rotation = p.Rotation;
            b.Tint = ps->CurrentColor(p);
            m_list.Billboards.push_back(b);
        }
        batch.Count = static_cast<uint32_t>(m_list.Billboards.size()) - batch.First;
        m_list.BillboardBatches.push_back(batch);
    }
}

// Places two vertices at each point, one to either side, and joins neighbouring pairs with two
// triangles. A null material falls back to the default strip material.
void RenderSystem::AddRibbon(const Material* material, const std::vector<Vector3>& points, float startWidth,
                             float endWidth, const Color& startColor, const Color& endColor) {
    const size_t n = points.size();
    // One point has no direction, and n - 1 below would be zero as a divisor.
    if (n < 2) return;
    const CameraData& cam = m_list.Camera;
    const uint32_t base = static_cast<uint32_t>(m_list.StripVertices.size());
    const uint32_t firstIndex = static_cast<uint32_t>(m_list.StripIndices.size());
    for (size_t i = 0; i < n; ++i) {
        // Runs from 0 to 1 by point index, not by distance, so unevenly spaced points stretch the
        // width, colour and texture unevenly.
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const Vector3& p = points[i];
        const Vector3 tangent = points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0];
        // Perpendicular to both the path and the direction to the camera, so the flat face turns
        // toward the viewer. It is zero when the path runs straight at the camera; the camera's
        // right then replaces it.
        Vector3 side = Math::Normalized(glm::cross(tangent, cam.Position - p));
        if (side == Vector3(0.0f)) side = cam.Right;
        const float half = Math::Lerp(startWidth, endWidth, t) * 0.5f;
        const Color c = Color::Lerp(startColor, endColor, t);
        m_list.StripVertices.push_back({p + side * half, {t, 0.0f}, c});
        m_list.StripVertices.push_back({p - side * half, {t, 1.0f}, c});
    }
    for (uint32_t i = 1; i < n; ++i) {
        // With base 10 and i = 1, a to d are 10, 11, 12, 13, giving triangles 10-11-13 and
        // 10-13-12. Adjacent segments share the pair between them.
        const uint32_t a = base + 2 * (i - 1), b = a + 1, c = base + 2 * i, d = c + 1;
        for (uint32_t k : {a, b, d, a, d, c})
            m_list.StripIndices.push_back(k);
    }
    m_list.Strips.push_back({material ? material : &m_defaultStripMaterial, firstIndex,
                             static_cast<uint32_t>(m_list.StripIndices.size()) - firstIndex});
}

void RenderSystem::GatherTrails() {
    for (TrailRenderer* tr : m_trails) {
        const auto& pts = tr->Points();
        m_scratchPoints.clear();
        // Newest (the object's position while emitting) first: the start width sits at the head.
        if (tr->Emitting) {
            const Vector3 head = tr->GetTransform()->GetPosition();
            // A head that sits on the newest stored point would add a segment of almost no length,
            // so it is left out.
            if (pts.empty() || Math::Distance(pts.back().Position, head) > 1e-4f)
                m_scratchPoints.push_back(head);
        }
        for (auto it = pts.rbegin(); it != pts.rend(); ++it)
            m_scratchPoints.push_back(it->Position);
        AddRibbon(tr->RenderMaterial.get(), m_scratchPoints, tr->StartWidth, tr->EndWidth, tr->StartColor,
                  tr->EndColor);
    }
}

void RenderSystem::GatherLines() {
    for (LineRenderer* lr : m_lines) {
        if (lr->UseWorldSpace) {
            AddRibbon(lr->RenderMaterial.get(), lr->Positions, lr->StartWidth, lr->EndWidth, lr->StartColor,
                      lr->EndColor);
            continue;
        }
        // Local positions are moved to world space first, since AddRibbon compares them with the
        // camera's world position.
        m_scratchPoints.clear();
        for (const Vector3& p : lr->Positions)
            m_scratchPoints.push_back(lr->GetTransform()->TransformPoint(p));
        AddRibbon(lr->RenderMaterial.get(), m_scratchPoints, lr->StartWidth, lr->EndWidth, lr->StartColor,
                  lr->EndColor);
    }
}

// Draws one quad for each linked segment, from the previous segment's edge to its own, with
// opacity fading between the two. A component's quads share one strip draw; one without links adds
// none.
void RenderSystem::GatherSkids() {
    for (SkidMarks* sm : m_skids) {
        const auto& segs = sm->Segments();
        const uint32_t firstIndex = static_cast<uint32_t>(m_list.StripIndices.size());
        for (int i = 0; i < static_cast<int>(segs.size()); ++i) {
            if (!sm->IsLinked(i)) continue;
            const SkidSegment& cur = segs[static_cast<size_t>(i)];
            const SkidSegment& prev = segs[static_cast<size_t>(cur.Previous)];
            // Vertices are not shared between quads, because each quad maps the full 0..1 texture
            // range along its length.
            const uint32_t base = static_cast<uint32_t>(m_list.StripVertices.size());
            const Color c0 = sm->MarkColor.WithAlpha(sm->MarkColor.a * prev.Opacity);
            const Color c1 = sm->MarkColor.WithAlpha(sm->MarkColor.a * cur.Opacity);
            m_list.StripVertices.push_back({prev.Left, {0, 0}, c0});
            m_list.StripVertices.push_back({prev.Right, {1, 0}, c0});
            m_list.StripVertices.push_back({cur.Left, {0, 1}, c1});
            m_list.StripVertices.push_back({cur.Right, {1, 1}, c1});
            for (uint32_t k : {0u, 1u, 3u, 0u, 3u, 2u})
                m_list.StripIndices.push_back(base + k);
        }
        const uint32_t count = static_cast<uint32_t>(m_list.StripIndices.size()) - firstIndex;
        if (count > 0)
            m_list.Strips.push_back(
                {sm->RenderMaterial ? sm->RenderMaterial.get() : &m_defaultStripMaterial, firstIndex, count});
    }
}

}  // namespace engine
