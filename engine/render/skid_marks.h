#pragma once
// Skid-mark strips on the ground: each wheel continues its own strip segment by segment. Segments
// live in a ring of fixed size; once full the oldest is reused (and the strip through it is cut).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/registered_flag.h"
#include "engine/scene/component.h"

namespace engine {

struct SkidSegment {
    Vector3 Position{0.0f};
    Vector3 Normal{0.0f, 1.0f, 0.0f};
    float Opacity = 0.0f;
    Vector3 Left{0.0f}, Right{0.0f};  // edge points of the strip at this segment
    int Previous = -1;                // segment this one continues, or -1
    uint64_t PreviousSerial = 0;      // serial the previous segment had when linked
    uint64_t Serial = 0;              // 0: unused slot
};

class SkidMarks : public ComponentOf<SkidMarks> {
public:
    int MaxSegments = 1024;
    float MarkWidth = 0.3f;
    float GroundOffset = 0.02f;  // lifted along the normal to avoid fighting with the ground
    float MinDistance = 0.25f;   // a continuation closer than this to its previous segment is skipped
    // A continuation farther than this from its previous segment starts a new strip instead: a wheel that
    // stopped marking for a while must not draw a straight bar across the gap. At 40 units/s and the
    // longest frame (0.1 s) a wheel moves 4 units, so a strip laid every frame is never cut.
    float MaxJoinDistance = 4.5f;
    Color MarkColor{0.05f, 0.05f, 0.05f, 1.0f};  // alpha scaled by each segment's opacity
    std::shared_ptr<Material> RenderMaterial;

    // Lays a segment at `position` (world) on a surface with `normal`, opacity 0..1, continuing the
    // strip whose last segment is `lastIndex` (-1: a new strip; one farther than MaxJoinDistance starts a
    // new strip too). Returns the new segment's index (or lastIndex when the point is too close to it to
    // lay one).
    int AddSkidMark(const Vector3& position, const Vector3& normal, float opacity, int lastIndex);
    void Clear();

    const std::vector<SkidSegment>& Segments() const { return m_segments; }
    // True when segment i continues a live previous segment (a quad is drawn between them).
    bool IsLinked(int index) const;
    int SegmentCount() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::vector<SkidSegment> m_segments;
    int m_next = 0;
    uint64_t m_serial = 0;
    RegisteredFlag m_registered;
};

}  // namespace engine
