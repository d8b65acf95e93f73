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

void Arena::FitField(int cars) {
    m_fieldScale =
        cars > m_seats && m_seats > 0 ? static_cast<float>(cars) / static_cast<float>(m_seats) : 1.0f;
    GetTransform()->SetLocalScale(engine::Vector3(m_fieldScale));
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
