#pragma once
// Draws a RenderList. The null backend (headless runs and tests) only counts.
#include <cstdint>

#include "engine/render/render_list.h"

namespace engine {

struct RenderStats {
    int DrawCalls = 0;
    size_t Triangles = 0;
    int MeshDraws = 0;
    int Billboards = 0;
    int StripDraws = 0;
    int ScreenBatches = 0;

    // What a frame of `list` holds, counted the same way for every backend: visible mesh draws,
    // billboards, strips and non-empty screen batches; DrawCalls and Triangles as a backend that draws
    // each of them once would make them (the GL backend counts its real calls instead).
    static RenderStats Of(const RenderList& list);
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void Submit(const RenderList& list) = 0;
    // Counts of the last submitted frame.
    virtual const RenderStats& LastStats() const = 0;
    virtual const char* Name() const = 0;
};

class NullRenderBackend : public RenderBackend {
public:
    void Submit(const RenderList& list) override;
    const RenderStats& LastStats() const override { return m_stats; }
    const char* Name() const override { return "null"; }
    long long FramesSubmitted() const { return m_frames; }

private:
    RenderStats m_stats;
    long long m_frames = 0;
};

}  // namespace engine
