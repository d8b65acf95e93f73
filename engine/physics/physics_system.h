#pragma once
// The physics world of a World: owns Bullet's dynamics world, steps it once per fixed step (0.02 s, one
// substep) after FixedUpdate, writes the dynamic bodies' poses to their transforms and then raises the
// contact and trigger callbacks in a deterministic order. Obtain it with world.GetSystem<PhysicsSystem>();
// components register themselves when enabled. Content data "physics.json" (layer names, collision
// matrix, gravity) is read when the system is created.
//
// Each fixed step, in order:
//  1. rebuild shapes that changed (collider settings, scale, placement below the body, layer)
//  2. transforms to physics: a body (dynamic or kinematic) or body-less collider whose transform was
//     moved by code is teleported there; kinematic move targets are set
//  3. spring joints, pending forces, drag and angular velocity limits
//  4. Bullet step
//  5. dynamic bodies' poses to transforms (in the order the bodies entered the world)
//  6. contact enter/stay/exit and trigger enter/exit, sorted by the colliders' ids; exits also for pairs
//     whose collider was disabled or destroyed since the previous step
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics_layers.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/world_system.h"

namespace engine {

class Collider;
class Rigidbody;
class SpringJoint;
struct PhysicsObject;
struct PhysicsWorldState;

class PhysicsSystem : public WorldSystem {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    void OnFixedStep(float fixedDeltaTime) override;

    Vector3 GetGravity() const { return m_gravity; }
    void SetGravity(const Vector3& gravity);

    const CollisionMatrix& GetCollisionMatrix() const { return m_matrix; }
    // Changes apply to every collider from the next step on.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool GetLayerCollision(int layerA, int layerB) const { return m_matrix.GetCollision(layerA, layerB); }
    // Applies a settings document (see physics_layers.h); `fileName` names it in messages.
    bool LoadSettings(const nlohmann::json& document, const std::string& fileName);

    // --- queries (also reachable through the Physics facade) ---
    // Closest hit along the ray within maxDistance against colliders whose layer is in layerMask.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, unsigned layerMask,
                 RaycastHit& hit, bool hitTriggers = true) const;
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       unsigned layerMask, bool hitTriggers = true) const;
    // See Physics::ComputePenetration.
    bool ComputePenetration(const Collider& colliderA, const Vector3& positionA, const Quaternion& rotationA,
                            const Collider& colliderB, const Vector3& positionB, const Quaternion& rotationB,
                            Vector3& direction, float& distance) const;
    // Colliders whose shape overlaps the sphere, in id order.
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, unsigned layerMask,
                                         bool hitTriggers = true) const;

    // Number of Bullet objects in the world (bodies, body-less colliders, triggers).
    int ObjectCount() const;
    // Takes every object out of Bullet and puts it back in registration order, with the broadphase and
    // the static query tree started afresh: from here the simulation depends only on the objects there
    // are, never on what came and went before (the proxy numbers that order each new pair, the trees'
    // rebalancing). Bodies keep their poses and velocities and wake up; contacts are found again at the
    // next step.
    void RestartBroadphase();
    // The same at the start of the next fixed step, once whatever this frame still adds or takes away
    // (a screen hiding its objects after the state change that asked for it) has been done.
    void RequestBroadphaseRestart() { m_restartPending = true; }

    // --- registration, called by the components ---
    void AddCollider(Collider* collider);
    void RemoveCollider(Collider* collider);
    void ColliderChanged(Collider* collider);
    void AddBody(Rigidbody* body);
    void RemoveBody(Rigidbody* body);
    void BodyKinematicChanged(Rigidbody* body);
    // Mass or shape-related settings changed: rebuild the compound.
    void BodyChanged(Rigidbody* body);
    void AddJoint(SpringJoint* joint);
    void RemoveJoint(SpringJoint* joint);
    PhysicsWorldState& State() { return *m_state; }
    const PhysicsWorldState& State() const { return *m_state; }

private:
    void LoadContentSettings();
    // Puts a body's triggers where they belong after a change of its colliders or of its kinematic flag:
    // inside its compound while it takes them, in trigger objects of their own otherwise. True when any
    // moved (the compound then needs rebuilding).
    bool RegroupTriggers(PhysicsObject* body);

    std::unique_ptr<PhysicsWorldState> m_state;
    CollisionMatrix m_matrix;
    Vector3 m_gravity{0.0f, -9.81f, 0.0f};
    bool m_restartPending = false;
};

}  // namespace engine
