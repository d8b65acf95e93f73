/*
 * Turns the anchors' distance and its rate of change into opposite forces on the joined bodies.
 * OnEnable registers the joint with the world's physics system and keeps that system in m_system.
 * OnDisable and the destructor use the pointer to unregister, and null means there is nothing to
 * undo.
 */
#include "engine/physics/spring_joint.h"

#include <algorithm>

#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

namespace engine {

// m_system is not copied, so the copy starts unregistered and waits for its own OnEnable.
SpringJoint::SpringJoint(const SpringJoint& other)
    : ComponentOf<SpringJoint>(other),
      Anchor(other.Anchor),
      ConnectedAnchor(other.ConnectedAnchor),
      Spring(other.Spring),
      Damper(other.Damper),
      MinDistance(other.MinDistance),
      MaxDistance(other.MaxDistance) {
    // A body in the scene stays connected in a copy; a template's body is no body for a scene copy, which
    // connects its own in Awake/Start.
    if (Rigidbody* connected = other.m_connected.Get(); connected && connected->GetGameObject()->IsInScene())
        m_connected.Reset(connected);
}

SpringJoint::~SpringJoint() {
    // Covers destruction without an earlier OnDisable, which would leave the system holding a dead
    // joint.
    if (m_system) m_system->RemoveJoint(this);
}

void SpringJoint::OnEnable() {
    if (World* world = GetWorld()) {
        m_system = &world->GetSystem<PhysicsSystem>();
        m_system->AddJoint(this);
    }
}

void SpringJoint::OnDisable() {
    if (m_system) m_system->RemoveJoint(this);
    m_system = nullptr;
}

Vector3 SpringJoint::WorldAnchor() const {
    return GetTransform()->TransformPoint(Anchor);
}

Vector3 SpringJoint::WorldConnectedAnchor() const {
    Rigidbody* connected = m_connected.Get();
    return connected ? connected->GetTransform()->TransformPoint(ConnectedAnchor) : ConnectedAnchor;
}

float SpringJoint::CurrentDistance() const {
    return Math::Distance(WorldAnchor(), WorldConnectedAnchor());
}

void SpringJoint::ApplyForces(float /*deltaTime*/) {
    Rigidbody* own = GetComponent<Rigidbody>();
    Rigidbody* connected = m_connected.Get();
    if (!own || own == connected) return;
    const Vector3 a = WorldAnchor();
    const Vector3 b = WorldConnectedAnchor();
    const Vector3 delta = a - b;
    const float distance = Math::Magnitude(delta);
    if (distance < 1e-6f) return;  // no direction to push along
    const float minDistance = std::max(0.0f, MinDistance);
    // An inverted range collapses onto the minimum: MinDistance 3 with MaxDistance 1 holds the
    // anchors at 3.
    const float maxDistance = std::max(minDistance, MaxDistance);
    float excess = 0.0f;
    if (distance > maxDistance)
        excess = distance - maxDistance;
    else if (distance < minDistance)
        excess = distance - minDistance;
    else
        return;                            // slack
    const Vector3 dir = delta / distance;  // from the connected anchor toward this one
    Vector3 relative = own->GetPointVelocity(a);
    if (connected) relative -= connected->GetPointVelocity(b);
    const float rate = Math::Dot(relative, dir);
    // With Spring 10, Damper 0.2, MaxDistance 2, distance 2.5 and anchors parting at 1, this is
    // -(5 + 0.2) = -5.2 along dir, a pull. Below the minimum, excess is negative and the spring
    // term pushes.
    const Vector3 force = dir * -(Spring * excess + Damper * rate);
    own->AddForceAtPosition(force, a);
    if (connected) connected->AddForceAtPosition(-force, b);
}

}  // namespace engine
