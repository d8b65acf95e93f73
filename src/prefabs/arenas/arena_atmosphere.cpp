/*
 * Writes this arena's ambient light, fog and sky colours into the world's render settings once, at
 * Start.
 */
#include "prefabs/arenas/arena_atmosphere.h"

#include "engine/render/render_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

void ArenaAtmosphere::ApplyTo(engine::RenderSettings& settings) const {
    settings.AmbientColor = m_ambient;
    settings.FogColor = m_fogColor;
    settings.FogStart = m_fogStart;
    settings.FogEnd = m_fogEnd;
    settings.SkyTopColor = m_skyTop;
    settings.SkyHorizonColor = m_skyHorizon;
    settings.SkyBottomColor = m_skyBottom;
}

void ArenaAtmosphere::Start() {
    engine::World* world = GetGameObject()->GetWorld();
    if (!world) return;
    // Without a render system there is nothing to apply to, and Start ends quietly.
    if (auto* render = world->FindSystem<engine::RenderSystem>()) ApplyTo(render->Settings);
}
