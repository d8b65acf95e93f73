#include "game/arena.h"

#include "engine/render/static_batching.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

void Arena::Start() {
    if (m_runtimeStaticBatching) CombineOutsideMeshes();
}

void Arena::CombineOutsideMeshes() {
    engine::Transform* self = GetTransform();
    for (int i = 0; i < self->ChildCount(); ++i) {
        engine::Transform* child = self->GetChild(i);
        if (child->GetGameObject()->GetName() == c_outsideChildName) {
            engine::StaticBatching::Combine(child->GetGameObject());
            return;
        }
    }
}
