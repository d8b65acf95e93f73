#pragma once
// Everything one frame draws, as plain data: the backend needs nothing else. Built by RenderSystem in
// the render stage; other systems (the UI) append screen batches to it in the same stage.
#include <cstdint>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/screen_batch.h"

namespace engine {

struct CameraData {
    bool Valid = false;  // false: no camera, only the screen batches are drawn
    Matrix4 View{1.0f};
    Matrix4 Projection{1.0f};
    Matrix4 ViewProjection{1.0f};
    Vector3 Position{0.0f};
    Vector3 Forward{0.0f, 0.0f, 1.0f};
    Vector3 Up{0.0f, 1.0f, 0.0f};
    Vector3 Right{1.0f, 0.0f, 0.0f};
    float NearClip = 0.3f, FarClip = 1000.0f;
    CameraClear ClearFlags = CameraClear::Sky;
    Color BackgroundColor;
};

struct LightData {
    bool Valid = false;                    // false: ambient light only
    Vector3 Direction{0.0f, -1.0f, 0.0f};  // unit, the way the light travels
    Color LightColor = Color::White();
    float Intensity = 1.0f;
    bool Shadows = false;
    float ShadowStrength = 0.6f;
};

struct MeshDraw {
    const Mesh* MeshData = nullptr;
    int SubMesh = 0;
    const Material* MaterialData = nullptr;  // never null (the default material stands in)
    Matrix4 World{1.0f};
    Color Tint = Color::White();  // the renderer's colour for this slot
    Vector2 TextureOffset{0.0f};
    bool CastShadows = true;
    bool ReceiveShadows = true;
    float ViewDepth = 0.0f;      // distance along the camera forward, for sorting draws
    Vector3 BoundsCenter{0.0f};  // world bounding sphere
    float BoundsRadius = 0.0f;
    float BoundsBottom = 0.0f;  // lowest world height of the bounds (a shadow falls no lower than this)
    bool Visible = true;        // inside the camera's view; draws outside it only cast shadows
};

// One camera-facing particle.
struct Billboard {
    Vector3 Position{0.0f};  // world
    float Size = 1.0f;
    float Rotation = 0.0f;  // degrees
    Color Tint = Color::White();
};

struct BillboardBatch {
    const Material* MaterialData = nullptr;
    uint32_t First = 0, Count = 0;  // range in RenderList::Billboards
};

// Vertex of CPU-built world geometry (trails, lines, skid strips).
struct StripVertex {
    Vector3 Position{0.0f};
    Vector2 Uv{0.0f};
    Color Tint = Color::White();
};

// Indexed triangles in RenderList::StripVertices / StripIndices, alpha-blended.
struct StripDraw {
    const Material* MaterialData = nullptr;
    uint32_t FirstIndex = 0, IndexCount = 0;
};

struct RenderList {
    CameraData Camera;
    LightData Light;
    RenderSettings Settings;
    int ScreenWidth = 0, ScreenHeight = 0;

    std::vector<MeshDraw> Opaque;       // Lit, Unlit and Silhouette materials
    std::vector<MeshDraw> Transparent;  // sorted back to front
    std::vector<Billboard> Billboards;
    std::vector<BillboardBatch> BillboardBatches;
    std::vector<StripVertex> StripVertices;
    std::vector<uint32_t> StripIndices;
    std::vector<StripDraw> Strips;
    std::vector<ScreenBatch> Screen;  // drawn last, in order, over everything

    // A fresh screen batch at the end of Screen, reusing storage of earlier frames.
    ScreenBatch& AddScreenBatch();
    // Empties the 3D part (keeps the screen batches and every vector's capacity).
    void ClearScene();
    // Empties the screen batches (their storage is kept for AddScreenBatch).
    void ClearScreen();
    // Triangles of every draw (mesh, billboard quads, strips, screen).
    size_t TriangleCount() const;

private:
    std::vector<ScreenBatch> m_spareScreen;
};

}  // namespace engine
