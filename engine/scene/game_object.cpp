/*
 * Builds and copies object trees and decides when their components receive lifecycle hooks. A tree
 * joining a scene is first registered as a whole by SetWorldRecursive, then RefreshActivation
 * walks it and runs Awake, OnEnable or OnDisable where the effective active state changed.
 * Detached trees take the same walk without hooks. The flags m_awoken and m_enabledCalled, shared
 * with Component::SetEnabled, keep a hook from running twice.
 */
#include "engine/scene/game_object.h"

#include "engine/base/log.h"
#include "engine/scene/world.h"

namespace engine {

GameObject::GameObject(std::string name) : m_name(std::move(name)), m_transform(this) {}

GameObject::~GameObject() {
    MarkDead();
    // Children and components go with their owner; components leave the world's registry themselves.
    m_transform.m_children.clear();
    // Cleared in the destructor body because each component's destructor still reads the world
    // through this object.
    m_components.clear();
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    if (!component) {
        Log::Error("[GameObject] No component to attach to '" + m_name + "'");
        return nullptr;
    }
    Component* raw = component.get();
    raw->m_gameObject = this;
    m_components.push_back(std::move(component));
    if (m_world) {
        m_world->RegisterComponent(raw);
        if (m_activeInHierarchy) {
            raw->m_awoken = true;
            raw->Awake();
            // Everything is tested again because Awake may have disabled the component or
            // deactivated this object. If Awake switched the component off and on, SetEnabled has
            // already run OnEnable, and m_enabledCalled prevents a second one.
            if (raw->m_enabled && !raw->m_enabledCalled && raw->IsAlive() && m_activeInHierarchy) {
                raw->m_enabledCalled = true;
                raw->OnEnable();
                m_world->QueueStart(raw);
            }
        }
    }
    return raw;
}

void GameObject::SetLayer(int layer) {
    if (m_layer == layer) return;
    m_layer = layer;
    if (m_world) ++m_world->m_layerChanges;
}

GameObject* GameObject::AddChild(std::string name) {
    auto child = std::make_unique<GameObject>(std::move(name));
    return AddChild(std::move(child));
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
    if (!child) {
        Log::Error("[GameObject] No child to add to '" + m_name + "'");
        return nullptr;
    }
    GameObject* raw = child.get();
    raw->m_transform.m_parent = &m_transform;
    // The child's transform has no world pointer of its own yet, so the parent's is passed in.
    raw->m_transform.MarkDirty(m_world);
    m_transform.m_children.push_back(std::move(child));
    if (m_world) {
        // This order matters: a detached tree is usually already marked active, so without the
        // reset to inactive in here RefreshActivation would see no change and run no Awake. It
        // also registers the whole branch before the first hook runs.
        raw->SetWorldRecursive(m_world);
        raw->RefreshActivation(m_activeInHierarchy);
    } else {
        // Detached tree: no hooks, but the whole new branch must know whether it is active.
        raw->RefreshActivation(m_activeInHierarchy);
    }
    return raw;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    Transform* parent = m_transform.GetParent();
    // A root has no parent to hold it back, so its own flag alone decides.
    RefreshActivation(parent ? parent->GetGameObject()->ActiveInHierarchy() : true);
}

void GameObject::RefreshActivation(bool parentActive) {
    const bool nowActive = parentActive && m_activeSelf;
    const bool changed = nowActive != m_activeInHierarchy;
    // Stored before the hooks run, so that they see the new state and a nested SetActive compares
    // against it.
    m_activeInHierarchy = nowActive;
    if (m_world && changed && !m_destroyRequested) {
        // Index loops: a hook may add components to this object.
        for (size_t i = 0; i < m_components.size(); ++i) {
            Component* c = m_components[i].get();
            if (c->m_destroyRequested) continue;
            if (nowActive) {
                if (!c->m_awoken) {
                    c->m_awoken = true;
                    c->Awake();
                }
                // Awake may have deactivated this object, so the state is read again.
                if (c->m_enabled && !c->m_enabledCalled && m_activeInHierarchy) {
                    c->m_enabledCalled = true;
                    c->OnEnable();
                    m_world->QueueStart(c);
                }
            } else {
                if (c->m_enabledCalled) {
                    c->m_enabledCalled = false;
                    c->OnDisable();
                }
                // Done even for components whose OnEnable never ran, since a disabled component
                // may own routines.
                m_world->StopRoutines(c);
            }
        }
    }
    // For example, a child switched off by its own flag stays inactive when its parent is
    // activated, so its branch is skipped. A detached tree is walked regardless, as its lower
    // flags may not match yet.
    if (!changed && m_world) return;  // the subtree below keeps its state
    for (size_t i = 0; i < m_transform.m_children.size(); ++i) {
        m_transform.m_children[i]->RefreshActivation(m_activeInHierarchy);
    }
}

void GameObject::SetWorldRecursive(World* world) {
    m_world = world;
    m_transform.m_world = world;
    // Entering the scene counts as becoming active: the next RefreshActivation runs the hooks.
    m_activeInHierarchy = false;
    if (world) {
        for (auto& c : m_components)
            world->RegisterComponent(c.get());
    }
    for (auto& child : m_transform.m_children)
        child->SetWorldRecursive(world);
}

std::unique_ptr<GameObject> GameObject::CloneTree() const {
    auto copy = std::make_unique<GameObject>(m_name);
    copy->m_tag = m_tag;
    copy->m_layer = m_layer;
    copy->m_activeSelf = m_activeSelf;
    // Takes only the object's own flag into account; AddChild works out the effective state when
    // the copy joins a parent.
    copy->m_activeInHierarchy = m_activeSelf;
    copy->m_transform.m_localPosition = m_transform.m_localPosition;
    copy->m_transform.m_localRotation = m_transform.m_localRotation;
    copy->m_transform.m_localScale = m_transform.m_localScale;
    for (const auto& c : m_components) {
        if (c->m_destroyRequested) continue;
        std::unique_ptr<Component> clone = c->Clone();
        // Copied explicitly, so the flag carries over whatever the derived class's copy
        // constructor does.
        clone->m_enabled = c->m_enabled;
        clone->m_gameObject = copy.get();
        copy->m_components.push_back(std::move(clone));
    }
    for (const auto& child : m_transform.m_children) {
        if (child->m_destroyRequested) continue;
        std::unique_ptr<GameObject> childCopy = child->CloneTree();
        // Linked directly instead of through AddChild: the copy has no world, so there is nothing
        // to register and no hook to run.
        childCopy->m_transform.m_parent = &copy->m_transform;
        copy->m_transform.m_children.push_back(std::move(childCopy));
    }
    return copy;
}

}  // namespace engine
