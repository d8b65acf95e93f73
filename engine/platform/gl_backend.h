#pragma once
// OpenGL 3.3 core (ES 3.0-compatible) backend: shadow map of the directional light, sky gradient, lit
// flat-shaded meshes with fog, transparent meshes, particles, strips, then the screen batches.
// Needs a current GL context for its whole life; draws into the framebuffer bound at Submit.
#include <memory>
#include <string>

#include "engine/render/render_backend.h"

namespace engine::platform {

class GlRenderBackend : public RenderBackend {
public:
    // Null (and the reason in `error`) when shaders do not compile or no context is current.
    static std::unique_ptr<GlRenderBackend> Create(std::string* error = nullptr);
    ~GlRenderBackend() override;

    void Submit(const RenderList& list) override;
    const RenderStats& LastStats() const override { return m_stats; }
    const char* Name() const override { return "gl"; }

    // Texels per side of the shadow map (applied on the next frame).
    void SetShadowMapSize(int size);
    // Number of meshes and textures held on the GPU.
    size_t CachedMeshCount() const;
    size_t CachedTextureCount() const;

    struct Impl;

private:
    explicit GlRenderBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
    RenderStats m_stats;
};

}  // namespace engine::platform
