/*
 * Registers the collider with the world's PhysicsSystem on enable and passes on later changes;
 * while m_system is null, removals and change notices are skipped.
 */
#include "engine/physics/collider.h"

#include <algorithm>

#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

namespace engine {

// The registration pointers and physics id are not copied, so a copy starts unregistered.
Collider::Collider(const Collider& other)
    : Component(other),
      m_isTrigger(other.m_isTrigger),
      m_friction(other.m_friction),
      m_bounciness(other.m_bounciness) {}

Collider::~Collider() {
    if (m_system) m_system->RemoveCollider(this);
}

void Collider::OnEnable() {
    if (World* world = GetWorld()) world->GetSystem<PhysicsSystem>().AddCollider(this);
}

void Collider::OnDisable() {
    if (m_system) m_system->RemoveCollider(this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (m_isTrigger == trigger) return;
    m_isTrigger = trigger;
    MarkShapeDirty();
}

void Collider::SetFriction(float friction) {
    m_friction = std::max(0.0f, friction);
    MarkShapeDirty();
}

void Collider::SetBounciness(float bounciness) {
    m_bounciness = std::clamp(bounciness, 0.0f, 1.0f);
    MarkShapeDirty();
}

// While registered, the stored body answers; otherwise the object and its parents are searched.
Rigidbody* Collider::GetAttachedRigidbody() const {
    if (m_system) return m_body;
    return GetGameObject() ? GetGameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

Vector3 Collider::GetWorldCenter() const {
    const Transform* t = GetTransform();
    // The offset is scaled before it is rotated, and abs keeps a mirrored scale from flipping it:
    // centre 1 at scale -2 gives 2.
    return t->GetPosition() + t->GetRotation() * (glm::abs(t->GetLossyScale()) * GetCenter());
}

void Collider::MarkShapeDirty() {
    if (m_system) m_system->ColliderChanged(this);
}

}  // namespace engine
