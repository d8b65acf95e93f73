/*
 * Computes a virtual camera's pose from its targets and eases it from one update to the next.
 * UpdateState takes the desired position, damps toward it, lets an enabled deoccluder correct the
 * result, then aims from the corrected place and writes the pose to the object's transform. The
 * flag m_hasState ties the steps together: while it is false there is no earlier pose to ease
 * from, so position and aim snap.
 */
#include "engine/cameras/virtual_camera.h"

#include <cmath>

#include "engine/cameras/camera_deoccluder.h"
#include "engine/cameras/camera_system.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// Fraction of the way to cover this step so that `damping` seconds settle about 99 %.
float DampFactor(float damping, float deltaTime) {
    // Zero damping means rigid, and returning here also keeps the division below from dividing by
    // zero.
    if (damping <= 0.0f) return 1.0f;
    // The exponential makes the result independent of the frame rate. With damping 0.3, one step
    // of 0.1 s leaves about 21.6 % of the gap, and three such steps leave about 1 %, the same as
    // one step of 0.3 s.
    return 1.0f - std::exp(-4.6f * deltaTime / damping);
}

// Smooth, deterministic noise: a few incommensurate sines per axis.
float Wobble(double phase, float seed) {
    // The weights 0.5, 0.3 and 0.2 add up to 1, so the result stays within -1..1 and the
    // amplitudes set by the caller are true maxima.
    return static_cast<float>(0.5 * std::sin(phase * 6.2831853 + seed) +
                              0.3 * std::sin(phase * 6.2831853 * 2.31 + seed * 1.7) +
                              0.2 * std::sin(phase * 6.2831853 * 4.13 + seed * 2.9));
}

}  // namespace

void VirtualCamera::SetFollow(Transform* target) {
    // The target's object is stored rather than its transform, and the getter asks that object for
    // the transform on each call. Null clears the target.
    m_follow.Reset(target ? target->GetGameObject() : nullptr);
}
void VirtualCamera::SetLookAt(Transform* target) {
    m_lookAt.Reset(target ? target->GetGameObject() : nullptr);
}
Transform* VirtualCamera::GetFollow() const {
    return m_follow ? m_follow->GetTransform() : nullptr;
}
Transform* VirtualCamera::GetLookAt() const {
    return m_lookAt ? m_lookAt->GetTransform() : nullptr;
}

void VirtualCamera::OnEnable() {
    // Without this, a camera enabled again would ease in from the pose it had when it was
    // disabled.
    m_hasState = false;
    m_activationOrder = GetWorld()->GetSystem<CameraSystem>().Register(this);
}

void VirtualCamera::OnDisable() {
    if (World* world = GetWorld()) world->GetSystem<CameraSystem>().Unregister(this);
}

Vector3 VirtualCamera::DesiredPosition() const {
    Transform* follow = GetFollow();
    if (!follow) return GetTransform()->GetPosition();
    const Vector3 target = follow->GetPosition();
    // An orbit on the same object takes over completely: Binding and FollowOffset are not read.
    if (const OrbitalFollow* orbit = GetComponent<OrbitalFollow>()) return orbit->Place(target);
    switch (Binding) {
        case CameraBinding::World:
            return target + FollowOffset;
        case CameraBinding::TargetFull:
            return target + follow->GetRotation() * FollowOffset;
        case CameraBinding::TargetHeading: {
            Vector3 forward = follow->Forward();
            forward.y = 0.0f;
            // A target looking straight up or down leaves no horizontal direction, so the world's
            // forward stands in for its heading.
            Quaternion heading =
                Math::LookRotation(Math::Normalized(forward) == Vector3(0.0f) ? Math::Forward : forward);
            return target + heading * FollowOffset;
        }
    }
    return target + FollowOffset;
}

void VirtualCamera::UpdateState(float deltaTime) {
    const Vector3 desired = DesiredPosition();
    Vector3 next =
        m_hasState ? m_position + (desired - m_position) * DampFactor(PositionDamping, deltaTime) : desired;
    // The damped pose is corrected after damping, so the camera never eases through a wall.
    if (CameraDeoccluder* deoccluder = GetComponent<CameraDeoccluder>();
        deoccluder && deoccluder->IsEnabled())
        next = deoccluder->Resolve(next, m_position, m_hasState, GetLookAt());
    m_position = next;
    // The object's own rotation is the aim when there is no look-at target, or when the target
    // lies within about 0.0001 units of the camera and gives no usable direction.
    Quaternion desiredRotation = GetTransform()->GetRotation();
    if (Transform* lookAt = GetLookAt()) {
        Vector3 direction = lookAt->GetPosition() + LookAtOffset - m_position;
        if (Math::SqrMagnitude(direction) > 1e-8f) desiredRotation = Math::LookRotation(direction, Math::Up);
    }
    m_rotation = m_hasState ? Math::Slerp(m_rotation, desiredRotation, DampFactor(AimDamping, deltaTime))
                            : desiredRotation;
    m_hasState = true;
    // The camera's own object carries its pose, so it can be inspected and parented like any object.
    GetTransform()->SetPositionAndRotation(m_position, m_rotation);
}

Vector3 OrbitalFollow::Place(const Vector3& targetPosition) const {
    const Quaternion heading = Math::AngleAxis(Heading, Math::Up);
    // Heading 0 with radius 14 and height 5 gives the target position plus (0, 5, -14).
    return targetPosition + heading * Vector3(0.0f, Height, -Radius);
}

Vector3 CameraNoise::PositionOffset() const {
    // The axes share one phase but use different seeds, so they do not swing in step.
    return Vector3(Wobble(m_phase, 0.3f) * PositionAmplitude.x, Wobble(m_phase, 1.9f) * PositionAmplitude.y,
                   Wobble(m_phase, 4.1f) * PositionAmplitude.z) *
           AmplitudeGain;
}

Vector3 CameraNoise::RotationOffset() const {
    return Vector3(Wobble(m_phase, 2.2f) * RotationAmplitude.x, Wobble(m_phase, 3.7f) * RotationAmplitude.y,
                   Wobble(m_phase, 5.3f) * RotationAmplitude.z) *
           AmplitudeGain;
}

}  // namespace engine
