#pragma once
// A spring between an anchor on this object's body and an anchor on the connected body (or a fixed
// world point when there is none). The spring is slack while the anchors' distance lies within
// [MinDistance, MaxDistance]; beyond MaxDistance it pulls them together and below MinDistance it pushes
// them apart, with force Spring * excess (N per unit) plus Damper * the excess's rate of change.
// Forces are applied before every step, in the order the joints were enabled.
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

class Rigidbody;
class PhysicsSystem;

class SpringJoint : public ComponentOf<SpringJoint> {
public:
    SpringJoint() = default;
    SpringJoint(const SpringJoint& other);
    ~SpringJoint() override;

    // Local point on this object (scaled by its transform).
    Vector3 Anchor{0.0f};
    // Local point on the connected body's object, or a world point when no body is connected.
    Vector3 ConnectedAnchor{0.0f};
    float Spring = 10.0f;
    float Damper = 0.2f;
    float MinDistance = 0.0f;
    float MaxDistance = 0.0f;

    Rigidbody* GetConnectedBody() const { return m_connected.Get(); }
    void SetConnectedBody(Rigidbody* body) { m_connected.Reset(body); }
    // Current distance between the two anchors in world space.
    float CurrentDistance() const;

    void OnEnable() override;
    void OnDisable() override;

    // Called by the physics system before each step: applies the spring forces.
    void ApplyForces(float deltaTime);

private:
    friend class PhysicsSystem;
    Vector3 WorldAnchor() const;
    Vector3 WorldConnectedAnchor() const;

    Ref<Rigidbody> m_connected;
    PhysicsSystem* m_system = nullptr;
};

}  // namespace engine
