#pragma once
// Base of all behaviour attached to a GameObject. Derive through ComponentOf<Derived, Base> so that
// templates can be copied. A cloned component must find the objects of its own hierarchy again in
// Awake/Start (by child path or lookup), never keep pointers copied from the template.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject* GetGameObject() const { return m_gameObject; }
    Transform* GetTransform() const;
    World* GetWorld() const;

    // A disabled component gets no Update, LateUpdate or FixedUpdate.
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    // Named delayed calls on game time (a time scale of 0 holds them). A second Invoke with the same name
    // adds another call; CancelInvoke(name) removes them all.
    void Invoke(const std::string& name, float delay, std::function<void()> fn);
    void InvokeRepeating(const std::string& name, float delay, float period, std::function<void()> fn);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // Timed sequences; they stop when this object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    virtual std::unique_ptr<Component> Clone() const = 0;

    // Engine hooks, in their usual order.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() { m_defaultHooks |= c_defaultFixedUpdate; }
    virtual void Update() { m_defaultHooks |= c_defaultUpdate; }
    virtual void LateUpdate() { m_defaultHooks |= c_defaultLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) { m_defaultHooks |= c_defaultCollisionEnter; }
    virtual void OnCollisionStay(const Collision&) { m_defaultHooks |= c_defaultCollisionStay; }
    virtual void OnCollisionExit(const Collision&) { m_defaultHooks |= c_defaultCollisionExit; }
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnApplicationPause(bool) {}
    // Immediate-mode overlay pass (see Gui::Label), once per rendered frame.
    virtual void OnGUI() { m_defaultHooks |= c_defaultOnGUI; }

private:
    friend class GameObject;
    friend class World;
    friend class ContactTracker;  // builds a contact's collision only for components that may read it

    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;  // OnEnable ran and OnDisable has not since
    bool m_destroyRequested = false;
    int m_registryIndex = -1;
    // The per-frame and collision hooks this component's class leaves to the empty defaults above. Each
    // default marks itself on its first call and the world (or the contact dispatch) stops calling it:
    // most components (renderers, colliders, rect transforms) have no per-frame work and hear no
    // contacts, and a scene holds thousands of them.
    enum : uint8_t {
        c_defaultFixedUpdate = 1,
        c_defaultUpdate = 2,
        c_defaultLateUpdate = 4,
        c_defaultOnGUI = 8,
        c_defaultCollisionEnter = 16,
        c_defaultCollisionStay = 32,
        c_defaultCollisionExit = 64,
    };
    uint8_t m_defaultHooks = 0;
};

template <typename Derived, typename Base = Component>
class ComponentOf : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine

#include "engine/scene/game_object.h"

namespace engine {

// Inline: called for nearly every component every frame.
inline Transform* Component::GetTransform() const {
    return m_gameObject ? m_gameObject->GetTransform() : nullptr;
}
template <typename T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentsInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return m_gameObject->GetComponentInParent<T>();
}

}  // namespace engine
