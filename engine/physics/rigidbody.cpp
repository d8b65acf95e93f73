/*
 * Holds a body's settings and carries them, with velocities, forces and poses, to a Bullet body
 * that is reachable only while m_object is set. Without one, velocities are kept in fields, poses
 * go to the transform alone and forces are dropped. Bullet places a body by its centre of mass, so
 * poses are converted through ComFrame in both directions. PrepareStep has to run before the
 * Bullet step and FinishStep after it: the first hands over the move target and applies drag, the
 * second writes the resulting pose to the transform and records it as synced.
 */
#include "engine/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// The cast is unchecked: obj->Object must really be a btRigidBody.
btRigidBody* BodyOf(const PhysicsObject* obj) {
    return obj ? static_cast<btRigidBody*>(obj->Object) : nullptr;
}

// Centre-of-mass frame relative to the object's pose. Bullet pose = object pose * ComFrame, and
// the inverse leads back: an unrotated object at (5, 0, 0) with ComPosition (0, 1, 0) has its
// Bullet body at (5, 1, 0).
btTransform ComFrame(const PhysicsObject* obj) {
    return ToBt(obj->ComPosition, obj->ComRotation);
}

}  // namespace

// Copies settings only. System, Bullet object, velocities and move target keep their defaults, so
// the copy is unregistered and never shares the source's body.
Rigidbody::Rigidbody(const Rigidbody& other)
    : ComponentOf<Rigidbody>(other),
      m_mass(other.m_mass),
      m_isKinematic(other.m_isKinematic),
      m_useGravity(other.m_useGravity),
      m_drag(other.m_drag),
      m_angularDrag(other.m_angularDrag),
      m_maxAngularVelocity(other.m_maxAngularVelocity),
      m_constraints(other.m_constraints) {}

Rigidbody::~Rigidbody() {
    if (m_system) m_system->RemoveBody(this);
}

void Rigidbody::OnEnable() {
    if (World* world = GetWorld()) world->GetSystem<PhysicsSystem>().AddBody(this);
}

void Rigidbody::OnDisable() {
    if (m_system) m_system->RemoveBody(this);
}

// ---------------------------------------------------------------- settings

void Rigidbody::SetMass(float mass) {
    // The negated comparison also rejects NaN. The previous mass stays in force.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Log::Error("[Rigidbody] Mass must be a positive number, got " + std::to_string(mass));
        return;
    }
    m_mass = mass;
    // ApplySettings alone would pair the new mass with the inertia stored for the old one, hence
    // the rebuild.
    if (m_system) m_system->BodyChanged(this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (m_isKinematic == kinematic) return;
    m_isKinematic = kinematic;
    // FinishStep clears a target only on a kinematic body, so one left here would survive a
    // dynamic spell and pull the body back later.
    m_hasMoveTarget = false;
    if (m_system) m_system->BodyKinematicChanged(this);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    m_useGravity = useGravity;
    ApplySettings();
}

void Rigidbody::SetDrag(float drag) {
    // Nothing is pushed to Bullet, because PrepareStep reads the drag on each step.
    m_drag = std::max(0.0f, drag);
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    m_angularDrag = std::max(0.0f, angularDrag);
}

void Rigidbody::SetMaxAngularVelocity(float maxAngularVelocity) {
    m_maxAngularVelocity = std::max(0.0f, maxAngularVelocity);
}

void Rigidbody::SetConstraints(unsigned constraints) {
    m_constraints = constraints;
    ApplySettings();
}

void Rigidbody::ApplySettings() {
    btRigidBody* body = BodyOf(m_object);
    if (!body) return;
    int flags = body->getCollisionFlags();
    if (m_isKinematic) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Zero mass gives a zero inverse mass, so contacts cannot push the body.
        body->setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(m_mass, ToBt(m_object->Inertia));
    }
    // setMassProps changes the local inertia only; the world-space tensor has to be derived again
    // from it and the current rotation.
    body->updateInertiaTensor();
    // Gravity is set per body so that a body without gravity keeps none when the world's changes.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // With world gravity disabled on the body, a new world gravity reaches it only when this runs
    // again.
    const Vector3 gravity = m_useGravity && !m_isKinematic ? m_system->GetGravity() : Vector3(0.0f);
    body->setGravity(ToBt(gravity));
    // A factor of 0 freezes a world axis and 1 leaves it free: FreezePositionY alone gives (1, 0,
    // 1).
    auto axis = [&](unsigned bit) { return (m_constraints & bit) ? 0.0f : 1.0f; };
    body->setLinearFactor(btVector3(axis(FreezePositionX), axis(FreezePositionY), axis(FreezePositionZ)));
    body->setAngularFactor(btVector3(axis(FreezeRotationX), axis(FreezeRotationY), axis(FreezeRotationZ)));
}

// ---------------------------------------------------------------- velocities and pose

Vector3 Rigidbody::GetVelocity() const {
    const btRigidBody* body = BodyOf(m_object);
    return body ? FromBt(body->getLinearVelocity()) : m_velocity;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    btRigidBody* body = BodyOf(m_object);
    if (!body) {
        m_velocity = velocity;
        return;
    }
    // The setter stores what it is given, so frozen axes are masked here: (1, 2, 3) with Y frozen
    // becomes (1, 0, 3).
    body->setLinearVelocity(ToBt(velocity) * body->getLinearFactor());
    // A zero velocity does not wake a sleeping body.
    if (velocity != Vector3(0.0f)) body->activate(true);
}

Vector3 Rigidbody::GetAngularVelocity() const {
    const btRigidBody* body = BodyOf(m_object);
    return body ? FromBt(body->getAngularVelocity()) : m_angularVelocity;
}

void Rigidbody::SetAngularVelocity(const Vector3& angularVelocity) {
    btRigidBody* body = BodyOf(m_object);
    if (!body) {
        m_angularVelocity = angularVelocity;
        return;
    }
    // Masked first and then clamped, so frozen axes do not count towards the speed limit.
    body->setAngularVelocity(ToBt(angularVelocity) * body->getAngularFactor());
    ClampAngularVelocity();
    if (angularVelocity != Vector3(0.0f)) body->activate(true);
}

Vector3 Rigidbody::GetPosition() const {
    const btRigidBody* body = BodyOf(m_object);
    if (!body) return GetTransform()->GetPosition();
    // Read from Bullet rather than from the transform, which may have been edited since the last
    // sync.
    return FromBt((body->getWorldTransform() * ComFrame(m_object).inverse()).getOrigin());
}

Quaternion Rigidbody::GetRotation() const {
    const btRigidBody* body = BodyOf(m_object);
    if (!body) return GetTransform()->GetRotation();
    return glm::normalize(FromBt((body->getWorldTransform() * ComFrame(m_object).inverse()).getRotation()));
}

void Rigidbody::SyncedFromTransform() {
    btRigidBody* body = BodyOf(m_object);
    if (!body) return;
    const Transform* t = GetTransform();
    // Records the pose on which transform and Bullet now agree.
    m_object->SyncedPosition = t->GetPosition();
    m_object->SyncedRotation = t->GetRotation();
    const btTransform pose = ToBt(m_object->SyncedPosition, m_object->SyncedRotation) * ComFrame(m_object);
    body->setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the gap between this transform and the world
    // transform. Setting both alike makes the move a teleport with no velocity.
    body->setInterpolationWorldTransform(pose);
    body->activate(true);
    // Refreshes the broadphase box at once, so queries before the next step look for the body in
    // its new place.
    if (m_object->InWorld) m_system->State().World->updateSingleAabb(body);
}

void Rigidbody::SetPosition(const Vector3& position) {
    // The transform must be set first, since SyncedFromTransform reads the pose from it. Dropping
    // the move target keeps the next step from sweeping the body away again.
    GetTransform()->SetPosition(position);
    m_hasMoveTarget = false;
    SyncedFromTransform();
}

void Rigidbody::SetRotation(const Quaternion& rotation) {
    GetTransform()->SetRotation(rotation);
    m_hasMoveTarget = false;
    SyncedFromTransform();
}

void Rigidbody::MovePosition(const Vector3& position) {
    if (!m_object || !m_isKinematic) {
        SetPosition(position);
        return;
    }
    // The first move call since the last step fills in the other half of the pose. MovePosition
    // alone therefore keeps the rotation, and the two calls combine in either order.
    if (!m_hasMoveTarget) m_moveRotation = GetRotation();
    m_hasMoveTarget = true;
    m_movePosition = position;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!m_object || !m_isKinematic) {
        SetRotation(rotation);
        return;
    }
    // Mirrors MovePosition: a position already requested is kept, otherwise the body stays where
    // it is.
    if (!m_hasMoveTarget) m_movePosition = GetPosition();
    m_hasMoveTarget = true;
    m_moveRotation = glm::normalize(rotation);
}

Vector3 Rigidbody::GetWorldCenterOfMass() const {
    const btRigidBody* body = BodyOf(m_object);
    return body ? FromBt(body->getCenterOfMassPosition()) : GetTransform()->GetPosition();
}

Vector3 Rigidbody::GetInertiaTensor() const {
    return m_object ? m_object->Inertia : Vector3(m_mass);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    const btRigidBody* body = BodyOf(m_object);
    // v + w x r, with r taken from the object's position for want of a centre of mass. At rest
    // with w = (0, 2, 0), r = (3, 0, 0) gives (0, 0, -6).
    if (!body) return m_velocity + glm::cross(m_angularVelocity, worldPoint - GetTransform()->GetPosition());
    return FromBt(body->getVelocityInLocalPoint(ToBt(worldPoint) - body->getCenterOfMassPosition()));
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* body = BodyOf(m_object);
    return body && body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (btRigidBody* body = BodyOf(m_object)) body->activate(true);
}

// ---------------------------------------------------------------- forces

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    btRigidBody* body = BodyOf(m_object);
    // Forces on a kinematic or unregistered body are dropped, not saved for later.
    if (!body || m_isKinematic) return;
    // Bullet's apply calls do not wake a sleeping body by themselves.
    body->activate(true);
    switch (mode) {
        case ForceMode::Force:
            body->applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Scaled by mass so that Bullet's division cancels it: acceleration 3 on mass 4 is
            // applied as force 12.
            body->applyCentralForce(ToBt(force * m_mass));
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            // Exact and mass-independent, rather than an impulse divided back by the inverse mass.
            body->setLinearVelocity(body->getLinearVelocity() + ToBt(force) * body->getLinearFactor());
            break;
    }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    AddForce(GetRotation() * force, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    btRigidBody* body = BodyOf(m_object);
    if (!body || m_isKinematic) return;
    body->activate(true);
    // Bullet expects the offset from the centre of mass, in world axes, not a world point.
    const btVector3 arm = ToBt(position) - body->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            body->applyForce(ToBt(force), arm);
            break;
        case ForceMode::Acceleration:
            body->applyForce(ToBt(force * m_mass), arm);
            break;
        case ForceMode::Impulse:
            body->applyImpulse(ToBt(force), arm);
            break;
        case ForceMode::VelocityChange:
            // The centre of mass gains exactly this velocity on free axes, while the spin still
            // depends on arm and inertia. PrepareStep brings any excess spin back under the limit.
            body->applyImpulse(ToBt(force * m_mass), arm);
            break;
    }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    btRigidBody* body = BodyOf(m_object);
    if (!body || m_isKinematic) return;
    body->activate(true);
    switch (mode) {
        case ForceMode::Force:
            body->applyTorque(ToBt(torque));
            break;
        case ForceMode::Acceleration:
            // The torque that gives this angular acceleration (rad/s^2) whatever the inertia.
            body->applyTorque(body->getInvInertiaTensorWorld().inverse() * ToBt(torque));
            break;
        case ForceMode::Impulse:
            body->applyTorqueImpulse(ToBt(torque));
            break;
        case ForceMode::VelocityChange:
            body->setAngularVelocity(body->getAngularVelocity() + ToBt(torque) * body->getAngularFactor());
            ClampAngularVelocity();
            break;
    }
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    // A kinematic body takes no torque: its pose is not read for nothing (a car spins both its bodies).
    if (!BodyOf(m_object) || m_isKinematic) return;
    AddTorque(GetRotation() * torque, mode);
}

// ---------------------------------------------------------------- step

void Rigidbody::ClampAngularVelocity() {
    btRigidBody* body = BodyOf(m_object);
    if (!body) return;
    const btVector3 w = body->getAngularVelocity();
    const btScalar speed = w.length();
    if (speed > m_maxAngularVelocity && speed > 0.0f)
        body->setAngularVelocity(w * (m_maxAngularVelocity / speed));
}

void Rigidbody::PrepareStep(float deltaTime) {
    btRigidBody* body = BodyOf(m_object);
    if (!body) return;
    // Stands for kinematic and sleeping bodies, which return early; an active dynamic body
    // overwrites it below.
    m_velocityBeforeStep = FromBt(body->getLinearVelocity());
    if (m_isKinematic) {
        // The step derives the kinematic body's velocity from this move.
        if (m_hasMoveTarget)
            body->setWorldTransform(ToBt(m_movePosition, m_moveRotation) * ComFrame(m_object));
        return;
    }
    if (!body->isActive()) return;
    // Drag 2 at a step of 0.02 s keeps 0.96 of the velocity. From drag 50 on the factor is 0, so
    // drag can stop a body but never reverse it.
    if (m_drag > 0.0f)
        body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1.0f - m_drag * deltaTime));
    if (m_angularDrag > 0.0f)
        body->setAngularVelocity(body->getAngularVelocity() *
                                 std::max(0.0f, 1.0f - m_angularDrag * deltaTime));
    ClampAngularVelocity();
    // Taken after drag but before Bullet integrates gravity and accumulated forces, so those are
    // not part of it.
    m_velocityBeforeStep = FromBt(body->getLinearVelocity());
}

void Rigidbody::FinishStep() {
    btRigidBody* body = BodyOf(m_object);
    if (!body) return;
    Transform* t = GetTransform();
    if (m_isKinematic) {
        // Without a target the transform leads the kinematic body, so there is nothing to write
        // back.
        if (!m_hasMoveTarget) return;
        m_hasMoveTarget = false;
        t->SetPosition(m_movePosition);
        t->SetRotation(m_moveRotation);
    } else {
        // A sleeping body has not moved, so its transform is left unedited.
        if (!body->isActive()) return;
        // Contacts resolved in the step may have pushed the spin over the limit.
        ClampAngularVelocity();
        const btTransform pose = body->getWorldTransform() * ComFrame(m_object).inverse();
        t->SetPosition(FromBt(pose.getOrigin()));
        t->SetRotation(FromBt(pose.getRotation()));
    }
    // Read back from the transform, so the record matches what it returns even if setting it
    // rounded the pose.
    m_object->SyncedPosition = t->GetPosition();
    m_object->SyncedRotation = t->GetRotation();
    // The body's own move is now what Bullet holds; an edit after this one is code's and is pushed.
    if (const World* world = GetWorld()) m_object->SyncedAt = world->TransformEdits();
}

}  // namespace engine
