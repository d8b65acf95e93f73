#pragma once
// Base of every manager: one instance per concrete type, reached through T::Instance(). A second
// component of the same type destroys its own object when it is created.
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace Vosk::Core {

template <typename T>
class SingletonMB : public engine::Component {
public:
    // The registered instance; when the slot is empty or its object is gone, the first active component
    // of T (or a subclass) in the scene, which is then registered. Null when there is none.
    static T* Instance() {
        if (T* live = s_instance.Get()) return live;
        engine::World* world = engine::World::Current();
        if (!world) return nullptr;
        s_instance.Reset(world->template FindObjectOfType<T>());
        return s_instance.Get();
    }
    static bool HasInstance() { return Instance() != nullptr; }

    // Survives scene loads (the object is made a root object).
    bool m_persistAcrossScene = false;

protected:
    // Subclasses that override Awake call this first.
    void Awake() override {
        T* existing = s_instance.Get();
        if (existing && existing != static_cast<T*>(this)) {
            engine::Destroy(GetGameObject());
            return;
        }
        s_instance.Reset(static_cast<T*>(this));
        if (m_persistAcrossScene) GetTransform()->SetParent(nullptr, true);
    }

private:
    static inline engine::Ref<T> s_instance;
};

}  // namespace Vosk::Core
