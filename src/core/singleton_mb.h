#pragma once
// Base of every manager: one instance per concrete type in each World, reached through T::Instance(). A
// second component of the same type in that world destroys its own object when it is created.
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace Vosk::Core {

template <typename T>
class SingletonMB : public engine::Component {
public:
    // The instance registered in the current world; when that slot is empty or its object is gone, the
    // first active component of T (or a subclass) in that world's scene, which is then registered. Null
    // when there is none or no world is current.
    static T* Instance() {
        engine::World* world = engine::World::Current();
        if (!world) return nullptr;
        engine::Ref<T>& slot = world->template Local<Slot>().Registered;
        if (T* live = slot.Get()) return live;
        slot.Reset(world->template FindObjectOfType<T>());
        return slot.Get();
    }
    static bool HasInstance() { return Instance() != nullptr; }

    // Survives scene loads (the object is made a root object).
    bool m_persistAcrossScene = false;

protected:
    // Subclasses that override Awake call this first.
    void Awake() override {
        engine::World* world = GetGameObject()->GetWorld();
        if (!world) return;
        engine::Ref<T>& slot = world->template Local<Slot>().Registered;
        T* existing = slot.Get();
        if (existing && existing != static_cast<T*>(this)) {
            world->Destroy(GetGameObject());
            return;
        }
        slot.Reset(static_cast<T*>(this));
        if (m_persistAcrossScene) GetTransform()->SetParent(nullptr, true);
    }

private:
    // The world's slot for T (a type of its own per T, so each manager type has its own).
    struct Slot {
        engine::Ref<T> Registered;
    };
};

}  // namespace Vosk::Core
