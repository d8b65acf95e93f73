#pragma once
// A named object in the scene (or in a template tree outside it) with a Transform, a layer, an active
// flag and owned components.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/transform.h"

namespace engine {

class Component;
class World;

class GameObject : public Object {
public:
    // A detached object: no world, no hooks run. Templates are built this way.
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    Transform* GetTransform() { return &m_transform; }
    const Transform* GetTransform() const { return &m_transform; }

    // The world whose scene holds this object; null for templates and other detached trees.
    World* GetWorld() const { return m_world; }
    bool IsInScene() const { return m_world != nullptr; }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    // Activating runs Awake (first time) and OnEnable below; deactivating runs OnDisable and stops routines.
    void SetActive(bool active);

    int GetLayer() const { return m_layer; }
    // A change in a scene is counted by its world (World::LayerChanges), which caches keyed on layers
    // (the physics queries') compare.
    void SetLayer(int layer);
    const std::string& GetTag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    // Takes ownership of a component built elsewhere (a clone, for example).
    Component* AttachComponent(std::unique_ptr<Component> component);

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    // Depth first in hierarchy order, starting with this object; inactive objects are skipped unless asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then its parents upward.
    template <typename T>
    T* GetComponentInParent() const;

    // A new child object (in the scene when this object is), last in sibling order.
    GameObject* AddChild(std::string name);
    // Takes a detached tree as the last child, keeping its local placement.
    GameObject* AddChild(std::unique_ptr<GameObject> child);

    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

    // Deep copy of this tree (names, placement, layers, active flags, cloned components), detached.
    std::unique_ptr<GameObject> CloneTree() const;

private:
    friend class Component;
    friend class Transform;
    friend class World;

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;
    bool IsComponentLive(const Component* c) const;

    // Recomputes activeInHierarchy below a change and runs the enable/disable hooks.
    void RefreshActivation(bool parentActive);
    // Puts this tree into the world's scene (registering its components), marked inactive so that the
    // following RefreshActivation runs Awake/OnEnable where the tree is active.
    void SetWorldRecursive(World* world);

    std::string m_name;
    std::string m_tag;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
    World* m_world = nullptr;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroyRequested = false;
};

}  // namespace engine

#include "engine/scene/component.h"

namespace engine {

inline bool GameObject::IsComponentLive(const Component* c) const {
    return !c->m_destroyRequested;
}

template <typename T>
T* GameObject::GetComponent() const {
    for (const auto& c : m_components) {
        if (!IsComponentLive(c.get())) continue;
        if (T* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> result;
    for (const auto& c : m_components) {
        if (!IsComponentLive(c.get())) continue;
        if (T* t = dynamic_cast<T*>(c.get())) result.push_back(t);
    }
    return result;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : m_transform.m_children) {
        if (T* t = child->template GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> result;
    CollectInChildren<T>(result, includeInactive);
    return result;
}

template <typename T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    for (const auto& c : m_components) {
        if (!IsComponentLive(c.get())) continue;
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (const auto& child : m_transform.m_children)
        child->template CollectInChildren<T>(out, includeInactive);
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* go = this; go;) {
        if (T* t = go->GetComponent<T>()) return t;
        Transform* parent = go->m_transform.GetParent();
        go = parent ? parent->GetGameObject() : nullptr;
    }
    return nullptr;
}

}  // namespace engine
