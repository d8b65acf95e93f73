/*
 * Fits an arena to its field and, at start, has its scenery batched. The scale must be set first.
 */
#include "game/arena.h"

#include "engine/render/render_system.h"
#include "engine/render/static_batching.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

void Arena::FitField(int cars) {
    // With 20 seats, 30 cars give 1.5 and 15 cars give 1.0: an arena never shrinks.
    m_fieldScale =
        cars > m_seats && m_seats > 0 ? static_cast<float>(cars) / static_cast<float>(m_seats) : 1.0f;
    GetTransform()->SetLocalScale(engine::Vector3(m_fieldScale));
}

void Arena::Start() {
    if (!m_runtimeStaticBatching) return;
    const engine::World* world = GetGameObject()->GetWorld();
    const auto* render = world ? world->FindSystem<engine::RenderSystem>() : nullptr;
    if (render && render->Settings.RuntimeStaticBatching) CombineOutsideMeshes();
}

void Arena::CombineOutsideMeshes() {
    engine::Transform* self = GetTransform();
    for (int i = 0; i < self->ChildCount(); ++i) {
        engine::Transform* child = self->GetChild(i);
        if (child->GetGameObject()->GetName() == c_outsideChildName) {
            // Stops at the first child of that name; a second one would stay unbatched.
            engine::StaticBatching::Combine(child->GetGameObject());
            return;
        }
    }
}
