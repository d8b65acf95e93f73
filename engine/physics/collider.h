#pragma once
// Base of the shapes that take part in physics. A collider on a Rigidbody's object or below it joins
// that body (as one part of a compound); a collider with no body above it is static and follows its
// transform (read before every step). Triggers never push anything: they only raise
// OnTriggerEnter/OnTriggerExit. Disabling the component (or deactivating the object) removes it from the
// physics world and raises the exit events of its contacts at the next step.
#include <cstdint>

#include "engine/base/math.h"
#include "engine/scene/component.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsSystem;
struct PhysicsObject;
struct PhysicsSystemOps;

class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& other);
    ~Collider() override;

    bool IsTrigger() const { return m_isTrigger; }
    void SetIsTrigger(bool trigger);
    // Surface material: Bullet friction coefficient and restitution (0 = no bounce, 1 = elastic).
    float GetFriction() const { return m_friction; }
    void SetFriction(float friction);
    float GetBounciness() const { return m_bounciness; }
    void SetBounciness(float bounciness);

    // The body this collider is part of, or null (static collider or trigger without a body).
    Rigidbody* GetAttachedRigidbody() const;
    // World-space bounds centre of the shape (transform position plus the scaled centre offset).
    Vector3 GetWorldCenter() const;

    // --- used by the physics system ---
    // A new Bullet shape at the collider's own origin (centre offset excluded), scaled by `scale`.
    virtual btCollisionShape* CreateShape(const Vector3& scale) const = 0;
    // Volume of the scaled shape, used to share a body's mass between its colliders.
    virtual float Volume(const Vector3& scale) const = 0;
    // Offset of the shape from the transform, in the transform's local (unscaled) axes.
    virtual Vector3 GetCenter() const { return Vector3(0.0f); }
    // Whether the shape can be part of a moving body (triangle meshes cannot).
    virtual bool CanBeDynamic() const { return true; }
    // Stable id in the order colliders first entered the physics world; 0 before that.
    uint64_t GetPhysicsId() const { return m_physicsId; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Shape parameters changed: rebuild before the next step.
    void MarkShapeDirty();

private:
    friend class PhysicsSystem;
    friend struct PhysicsSystemOps;
    PhysicsSystem* m_system = nullptr;  // set while registered
    PhysicsObject* m_object = nullptr;  // the Bullet object it is part of (its own or its body's)
    Rigidbody* m_body = nullptr;        // body it is attached to
    uint64_t m_physicsId = 0;
    bool m_isTrigger = false;
    float m_friction = 0.5f;
    float m_bounciness = 0.0f;
};

}  // namespace engine
