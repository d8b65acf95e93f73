/*
 * Stores skid marks in a ring of segments that link backwards by index and serial. AddSkidMark
 * lays a segment and returns its index, which the caller passes back to continue the strip;
 * IsLinked then tells the renderer which pairs still form a quad. The component registers with
 * RenderSystem while enabled.
 */
#include "engine/render/skid_marks.h"

#include "engine/render/render_system.h"
#include "engine/scene/world.h"

namespace engine {

int SkidMarks::AddSkidMark(const Vector3& position, const Vector3& normal, float opacity, int lastIndex) {
    const int capacity = std::max(2, MaxSegments);
    if (static_cast<int>(m_segments.size()) != capacity) {
        // The limit changed (or first use): start over with a ring of the new size.
        m_segments.assign(static_cast<size_t>(capacity), SkidSegment{});
        m_next = 0;
        lastIndex = -1;
    }
    const Vector3 up = Math::Normalized(normal) == Vector3(0.0f) ? Math::Up : Math::Normalized(normal);
    const Vector3 lifted = position + up * GroundOffset;
    int previous = -1;
    if (lastIndex >= 0 && lastIndex < capacity && m_segments[static_cast<size_t>(lastIndex)].Serial != 0)
        previous = lastIndex;
    if (previous >= 0) {
        const float gap = Math::Distance(m_segments[static_cast<size_t>(previous)].Position, lifted);
        // Nothing is laid, so the caller keeps its index and the gap can grow until it counts.
        // With the default limits a gap of 0.1 is skipped, 2 is joined and 6 starts a new strip.
        if (gap < MinDistance) return lastIndex;
        if (gap > MaxJoinDistance) previous = -1;
    }

    const int index = m_next;
    m_next = (m_next + 1) % capacity;
    if (index == previous) previous = -1;  // the ring wrapped onto the strip's own end

    SkidSegment s;
    s.Position = lifted;
    s.Normal = up;
    s.Opacity = Math::Clamp01(opacity);
    s.Left = s.Right = lifted;
    if (previous >= 0) {
        SkidSegment& prev = m_segments[static_cast<size_t>(previous)];
        const Vector3 side = Math::Normalized(glm::cross(lifted - prev.Position, up)) * (MarkWidth * 0.5f);
        s.Left = lifted + side;
        s.Right = lifted - side;
        s.Previous = previous;
        s.PreviousSerial = prev.Serial;
        if (prev.Previous < 0 || !IsLinked(previous)) {
            // The first segment of a strip takes its edges from the direction to the second.
            prev.Left = prev.Position + side;
            prev.Right = prev.Position - side;
        }
    }
    // Counting from 1 keeps 0 for unused slots, and a reused slot gets a new serial, which breaks
    // links to its old content.
    s.Serial = ++m_serial;
    m_segments[static_cast<size_t>(index)] = s;
    return index;
}

// A link holds only while the previous slot still has the serial noted when the link was made. In
// a ring of 1024, a slot noted with serial 7 and now holding 1031 has been overwritten.
bool SkidMarks::IsLinked(int index) const {
    if (index < 0 || index >= static_cast<int>(m_segments.size())) return false;
    const SkidSegment& s = m_segments[static_cast<size_t>(index)];
    if (s.Serial == 0 || s.Previous < 0) return false;
    return m_segments[static_cast<size_t>(s.Previous)].Serial == s.PreviousSerial;
}

int SkidMarks::SegmentCount() const {
    int n = 0;
    for (const auto& s : m_segments)
        n += s.Serial != 0 ? 1 : 0;
    return n;
}

void SkidMarks::Clear() {
    for (auto& s : m_segments)
        s = SkidSegment{};
    m_next = 0;
}

void SkidMarks::OnEnable() {
    if (m_registered.Value || !GetWorld()) return;
    GetWorld()->GetSystem<RenderSystem>().Add(this);
    m_registered.Value = true;
}
// The flag makes a second call harmless, such as OnDestroy after OnDisable.
void SkidMarks::OnDisable() {
    if (!m_registered.Value) return;
    if (auto* rs = GetWorld() ? GetWorld()->FindSystem<RenderSystem>() : nullptr) rs->Remove(this);
    m_registered.Value = false;
}
void SkidMarks::OnDestroy() {
    OnDisable();
}

}  // namespace engine
