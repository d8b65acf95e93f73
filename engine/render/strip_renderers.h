#pragma once
// Camera-facing ribbons: TrailRenderer follows its object over time, LineRenderer joins given points.
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/registered_flag.h"
#include "engine/scene/component.h"

namespace engine {

struct TrailPoint {
    Vector3 Position{0.0f};
    double Time = 0.0;  // game time when laid
};

class TrailRenderer : public ComponentOf<TrailRenderer> {
public:
    float Time = 0.5f;  // seconds a point lives
    float StartWidth = 0.5f;
    float EndWidth = 0.0f;
    Color StartColor = Color::White();
    Color EndColor = Color::White().WithAlpha(0.0f);
    float MinVertexDistance = 0.1f;
    bool Emitting = true;
    std::shared_ptr<Material> RenderMaterial;

    // Drops every laid point.
    void Clear() { m_points.clear(); }
    const std::vector<TrailPoint>& Points() const { return m_points; }
    double Now() const;

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::vector<TrailPoint> m_points;  // oldest first
    RegisteredFlag m_registered;
};

class LineRenderer : public ComponentOf<LineRenderer> {
public:
    std::vector<Vector3> Positions;
    bool UseWorldSpace = true;  // false: positions are in this object's local space
    float StartWidth = 0.1f;
    float EndWidth = 0.1f;
    Color StartColor = Color::White();
    Color EndColor = Color::White();
    std::shared_ptr<Material> RenderMaterial;

    void SetPositions(std::vector<Vector3> points) { Positions = std::move(points); }
    int PositionCount() const { return static_cast<int>(Positions.size()); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    RegisteredFlag m_registered;
};

}  // namespace engine
