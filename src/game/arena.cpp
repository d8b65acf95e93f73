#include "game/arena.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace {
Arena::StaticBatcher& Batcher() {
    static Arena::StaticBatcher batcher;
    return batcher;
}
}  // namespace

void Arena::SetStaticBatcher(StaticBatcher batcher) {
    Batcher() = std::move(batcher);
}
bool Arena::HasStaticBatcher() {
    return static_cast<bool>(Batcher());
}

void Arena::Start() {
    if (m_runtimeStaticBatching) CombineOutsideMeshes();
}

void Arena::CombineOutsideMeshes() {
    if (!Batcher()) return;
    engine::Transform* self = GetTransform();
    for (int i = 0; i < self->ChildCount(); ++i) {
        engine::Transform* child = self->GetChild(i);
        if (child->GetGameObject()->GetName() == c_outsideChildName) {
            Batcher()(*child->GetGameObject());
            return;
        }
    }
}
