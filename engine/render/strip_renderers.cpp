/*
 * Keeps the point list behind a trail and signs both strip renderers on and off with the world's
 * RenderSystem. A trail's LateUpdate first drops points past their lifetime, then lays a new one
 * if the object has moved far enough. The registration hooks of both classes come from one macro,
 * whose flag keeps Add and Remove paired.
 */
#include "engine/render/strip_renderers.h"

#include "engine/render/render_system.h"
#include "engine/scene/world.h"

namespace engine {

double TrailRenderer::Now() const {
    const World* world = GetWorld();
    return world ? const_cast<World*>(world)->GetTime().GameTime : 0.0;
}

void TrailRenderer::LateUpdate() {
    const double now = Now();
    // Expired points leave from the old end.
    size_t expired = 0;
    // Points are stored oldest first, so the scan stops at the first one still young enough. With
    // Time 0.5 and now 10.0, a point laid at 9.25 goes and one laid at exactly 9.5 stays.
    while (expired < m_points.size() && now - m_points[expired].Time > static_cast<double>(Time))
        ++expired;
    if (expired > 0)
        m_points.erase(m_points.begin(), m_points.begin() + static_cast<std::ptrdiff_t>(expired));
    // Tested only after expiry, so a trail that stops emitting still shrinks away.
    if (!Emitting) return;
    const Vector3 p = GetTransform()->GetPosition();
    // Measured from the last laid point, not the last frame, so slow movement adds up until it
    // reaches the minimum.
    if (m_points.empty() || Math::Distance(m_points.back().Position, p) >= MinVertexDistance)
        m_points.push_back({p, now});
}

#define DERBY_RENDER_REGISTRATION(Type)                                                                 \
    void Type::OnEnable() {                                                                             \
        if (m_registered.Value || !GetWorld()) return;                                                  \
        GetWorld()->GetSystem<RenderSystem>().Add(this);                                                \
        m_registered.Value = true;                                                                      \
    }                                                                                                   \
    void Type::OnDisable() {                                                                            \
        if (!m_registered.Value) return;                                                                \
        if (auto* rs = GetWorld() ? GetWorld()->FindSystem<RenderSystem>() : nullptr) rs->Remove(this); \
        m_registered.Value = false;                                                                     \
    }                                                                                                   \
    void Type::OnDestroy() {                                                                            \
        OnDisable();                                                                                    \
    }

DERBY_RENDER_REGISTRATION(TrailRenderer)
DERBY_RENDER_REGISTRATION(LineRenderer)

#undef DERBY_RENDER_REGISTRATION

}  // namespace engine
