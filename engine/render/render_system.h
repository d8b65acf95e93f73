#pragma once
// Gathers the enabled renderers, cameras, lights, particle systems, trails, lines and skid marks into
// the frame's RenderList during the render stage and submits it to the backend at the end of the frame.
// Screen batches appended during the render stage (by any system) are drawn over the scene.
#include <memory>
#include <vector>

#include "engine/render/render_backend.h"
#include "engine/render/render_list.h"
#include "engine/scene/world_system.h"

namespace engine {

class MeshRenderer;
class Camera;
class Light;
class ParticleSystem;
class TrailRenderer;
class LineRenderer;
class SkidMarks;

class RenderSystem : public WorldSystem {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    // The backend frames are submitted to (the null backend until one is set).
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    // Hands the backend over (to another world drawn in the same window); this one draws to the null
    // backend from then on.
    std::unique_ptr<RenderBackend> TakeBackend();
    // With drawing off no render list is gathered or submitted: headless runs that no one watches skip
    // the work (simulation — particles, trails — runs in the components and is unaffected).
    void SetDrawing(bool drawing) { m_drawing = drawing; }
    bool Drawing() const { return m_drawing; }
    RenderBackend& GetBackend() { return *m_backend; }

    // Ambient, fog and sky of this world.
    RenderSettings Settings;

    // The list being built this frame; valid to append screen batches during the render stage.
    RenderList& FrameList() { return m_list; }
    // Counts of the last submitted frame.
    const RenderStats& LastStats() const { return m_backend->LastStats(); }

    // Builds the 3D part of the list from the scene now (the render stage calls it).
    void Gather();

    Camera* MainCamera() const;
    Light* MainLight() const;

    void OnRenderStage() override;
    void OnEndOfFrame() override;

    // Registration by the components themselves (OnEnable / OnDisable).
    void Add(MeshRenderer* r) { m_renderers.push_back(r); }
    void Remove(MeshRenderer* r);
    void Add(Camera* c) { m_cameras.push_back(c); }
    void Remove(Camera* c);
    void Add(Light* l) { m_lights.push_back(l); }
    void Remove(Light* l);
    void Add(ParticleSystem* p) { m_particles.push_back(p); }
    void Remove(ParticleSystem* p);
    void Add(TrailRenderer* t) { m_trails.push_back(t); }
    void Remove(TrailRenderer* t);
    void Add(LineRenderer* l) { m_lines.push_back(l); }
    void Remove(LineRenderer* l);
    void Add(SkidMarks* s) { m_skids.push_back(s); }
    void Remove(SkidMarks* s);

    const std::vector<ParticleSystem*>& ParticleSystems() const { return m_particles; }

private:
    void GatherMeshes();
    void GatherParticles();
    void GatherTrails();
    void GatherLines();
    void GatherSkids();
    // A camera-facing ribbon through `points` with widths and colours interpolated along it.
    void AddRibbon(const Material* material, const std::vector<Vector3>& points, float startWidth,
                   float endWidth, const Color& startColor, const Color& endColor);

    std::unique_ptr<RenderBackend> m_backend;
    RenderList m_list;
    std::vector<MeshRenderer*> m_renderers;
    std::vector<Camera*> m_cameras;
    std::vector<Light*> m_lights;
    std::vector<ParticleSystem*> m_particles;
    std::vector<TrailRenderer*> m_trails;
    std::vector<LineRenderer*> m_lines;
    std::vector<SkidMarks*> m_skids;
    std::vector<Vector3> m_scratchPoints;
    std::vector<float> m_scratchAges;
    Material m_defaultMaterial;
    Material m_defaultParticleMaterial;
    Material m_defaultStripMaterial;
    bool m_drawing = true;
};

}  // namespace engine
