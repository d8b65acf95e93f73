/*
 * Keeps a light listed in its world's RenderSystem while enabled; m_registered makes repeated
 * enables, or a destroy after a disable, do nothing.
 */
#include "engine/render/light.h"

#include "engine/render/render_system.h"
#include "engine/scene/world.h"

namespace engine {

Vector3 Light::Direction() const {
    return Math::Normalized(GetTransform()->Forward());
}

void Light::OnEnable() {
    if (m_registered.Value || !GetWorld()) return;
    GetWorld()->GetSystem<RenderSystem>().Add(this);
    m_registered.Value = true;
}
void Light::OnDisable() {
    if (!m_registered.Value) return;
    // With no world or render system there is nothing to leave, yet the flag still clears.
    if (auto* rs = GetWorld() ? GetWorld()->FindSystem<RenderSystem>() : nullptr) rs->Remove(this);
    m_registered.Value = false;
}
void Light::OnDestroy() {
    OnDisable();
}

}  // namespace engine
