/*
 * Ties a component's lifecycle flags, delayed calls and routines to the world that its GameObject
 * belongs to. SetEnabled runs the enable hooks only for a component on an active object in a
 * scene; elsewhere it just stores the flag, which GameObject reads on activation. Delayed calls
 * and routines are forwarded to the world with this component as their owner, and do nothing
 * without a world.
 */
#include "engine/scene/component.h"

#include "engine/base/log.h"
#include "engine/scene/world.h"

namespace engine {

// Owner, registry index and hook flags keep their defaults, so a copy starts unattached and gets
// its own Awake.
Component::Component(const Component& other) : Object(other), m_enabled(other.m_enabled) {}

Component::~Component() {
    MarkDead();
    if (m_gameObject && m_gameObject->GetWorld() && m_registryIndex >= 0) {
        World* world = m_gameObject->GetWorld();
        // The world's pending calls and routines are keyed on this pointer, so they must go before
        // it dangles.
        world->CancelInvokes(this, nullptr);
        world->StopRoutines(this);
        world->UnregisterComponent(this);
    }
}

World* Component::GetWorld() const {
    return m_gameObject ? m_gameObject->GetWorld() : nullptr;
}

bool Component::IsActiveAndEnabled() const {
    return m_enabled && m_gameObject && m_gameObject->ActiveInHierarchy() && !m_destroyRequested;
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (!m_gameObject || !m_gameObject->GetWorld() || !m_gameObject->ActiveInHierarchy() ||
        m_destroyRequested)
        return;
    if (enabled && !m_enabledCalled) {
        // Another component's Awake can enable this one before RefreshActivation reaches it. Awake
        // is then run here, and the flags make that loop skip both hooks.
        if (!m_awoken) {
            m_awoken = true;
            Awake();
        }
        m_enabledCalled = true;
        OnEnable();
        m_gameObject->GetWorld()->QueueStart(this);
    } else if (!enabled && m_enabledCalled) {
        m_enabledCalled = false;
        OnDisable();
    }
}

void Component::Invoke(const std::string& name, float delay, std::function<void()> fn) {
    if (World* world = GetWorld()) world->AddInvoke(this, name, delay, -1.0f, std::move(fn));
}

void Component::InvokeRepeating(const std::string& name, float delay, float period,
                                std::function<void()> fn) {
    if (World* world = GetWorld()) world->AddInvoke(this, name, delay, period, std::move(fn));
}

void Component::CancelInvoke(const std::string& name) {
    if (World* world = GetWorld()) world->CancelInvokes(this, &name);
}

void Component::CancelInvoke() {
    // A null name cancels the calls of every name.
    if (World* world = GetWorld()) world->CancelInvokes(this, nullptr);
}

bool Component::IsInvoking(const std::string& name) const {
    World* world = GetWorld();
    return world && world->HasInvoke(this, name);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    World* world = GetWorld();
    // Only the object must be active; a disabled component can still start routines.
    if (!world || !m_gameObject->ActiveInHierarchy()) {
        Log::Warning("[Component] Cannot start a routine on the inactive object '" +
                     (m_gameObject ? m_gameObject->GetName() : std::string("?")) + "'");
        return 0;
    }
    return world->StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (World* world = GetWorld()) world->StopRoutine(handle);
}

void Component::StopAllRoutines() {
    if (World* world = GetWorld()) world->StopRoutines(this);
}

}  // namespace engine
