#pragma once
// A simulated body. Its colliders are the enabled, non-trigger colliders on its object and on the
// descendants that have no nearer body; they form one compound whose centre of mass and inertia follow
// from the shapes (mass shared by volume). After every physics step a dynamic body's pose is written to
// its transform; a kinematic body follows its transform (read before every step) and is never pushed.
// Moving the transform (or SetPosition/SetRotation) teleports either kind with no implied velocity;
// MovePosition/MoveRotation sweep a kinematic body with the velocity of the move, so it pushes.
//
// Settings may be changed at any time, also before the body enters the world and from contact
// callbacks. Velocities are in units/s, angular velocities in rad/s, forces in N.
#include "engine/physics/physics_types.h"
#include "engine/scene/component.h"

namespace engine {

class ContactTracker;
class PhysicsSystem;
struct PhysicsObject;
struct PhysicsSystemOps;

class Rigidbody : public ComponentOf<Rigidbody> {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    float GetMass() const { return m_mass; }
    // Mass in kg; values <= 0 are reported and ignored.
    void SetMass(float mass);
    bool IsKinematic() const { return m_isKinematic; }
    // Switches between simulated and transform-driven at once; velocities are kept when it becomes
    // dynamic again (a kinematic body's velocity is the one its motion implies).
    void SetIsKinematic(bool kinematic);
    bool GetUseGravity() const { return m_useGravity; }
    void SetUseGravity(bool useGravity);
    // Linear drag: each step the velocity is scaled by max(0, 1 - drag * dt). Angular drag likewise.
    float GetDrag() const { return m_drag; }
    void SetDrag(float drag);
    float GetAngularDrag() const { return m_angularDrag; }
    void SetAngularDrag(float angularDrag);
    // The angular speed (rad/s) is clamped to this after forces and after every step (default 7).
    float GetMaxAngularVelocity() const { return m_maxAngularVelocity; }
    void SetMaxAngularVelocity(float maxAngularVelocity);
    unsigned GetConstraints() const { return m_constraints; }
    // A RigidbodyConstraints bit set: frozen axes keep their velocity at zero (world axes).
    void SetConstraints(unsigned constraints);

    Vector3 GetVelocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3& angularVelocity);

    // Pose of the body's object (not of its centre of mass).
    Vector3 GetPosition() const;
    Quaternion GetRotation() const;
    // Teleport: body and transform move at once, with no implied velocity.
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    // Moves a kinematic body to the pose during the next step (it pushes what lies in the way); on a
    // dynamic body the same as SetPosition/SetRotation.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    // Centre of mass in world space (the object's position for a body without colliders).
    Vector3 GetWorldCenterOfMass() const;
    // Principal moments of inertia (kg*m^2) of the compound.
    Vector3 GetInertiaTensor() const;
    // Velocity of the body material at a world point.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // World-space force through the centre of mass.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Force in the body's local axes.
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // World-space force applied at a world point: also turns the body.
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    // World-space torque (axis * magnitude).
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // Torque in the body's local axes.
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    friend struct PhysicsSystemOps;
    friend class ContactTracker;
    // Applies the settings to the Bullet body (when there is one).
    void ApplySettings();
    // Before the Bullet step: a kinematic body's move target, drag and the angular velocity limit.
    void PrepareStep(float deltaTime);
    // After the Bullet step: the pose to the transform.
    void FinishStep();
    void ClampAngularVelocity();
    void SyncedFromTransform();

    PhysicsSystem* m_system = nullptr;
    PhysicsObject* m_object = nullptr;
    float m_mass = 1.0f;
    bool m_isKinematic = false;
    bool m_useGravity = true;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    float m_maxAngularVelocity = 7.0f;
    unsigned m_constraints = ConstraintsNone;
    // Kept while the body is outside the world, handed to Bullet when it enters.
    Vector3 m_velocity{0.0f};
    Vector3 m_angularVelocity{0.0f};
    // Velocity going into the last step: contacts report the speed of approach, not the rebound.
    Vector3 m_velocityBeforeStep{0.0f};
    bool m_hasMoveTarget = false;
    Vector3 m_movePosition{0.0f};
    Quaternion m_moveRotation{1, 0, 0, 0};
};

}  // namespace engine
