#pragma once
// A virtual camera: a pose the real camera can take, placed relative to a follow target and aimed at a
// look-at target. The brain on the real camera shows the active virtual camera of highest priority.
#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace engine {

class CameraNoise;
class OrbitalFollow;

// How FollowOffset is read.
enum class CameraBinding {
    World,          // offset in world axes
    TargetHeading,  // offset turned with the target's heading (yaw) only, world up kept
    TargetFull,     // offset in the target's full frame
};

class VirtualCamera : public ComponentOf<VirtualCamera> {
public:
    int Priority = 10;
    float FieldOfView = 60.0f;  // vertical, degrees
    CameraBinding Binding = CameraBinding::TargetHeading;
    Vector3 FollowOffset{0.0f, 6.0f, -12.0f};
    // Seconds the position and the aim take to settle on a moving target (0: rigid).
    float PositionDamping = 0.3f;
    float AimDamping = 0.15f;
    Vector3 LookAtOffset{0.0f};

    void SetFollow(Transform* target);
    void SetLookAt(Transform* target);
    Transform* GetFollow() const;
    Transform* GetLookAt() const;

    // The pose computed for this frame (before the brain blends it).
    const Vector3& StatePosition() const { return m_position; }
    const Quaternion& StateRotation() const { return m_rotation; }
    // Order in which cameras were last enabled: the newest wins a priority tie.
    unsigned long long ActivationOrder() const { return m_activationOrder; }

    // Advances the pose by deltaTime seconds; the first update after enabling snaps to the target.
    void UpdateState(float deltaTime);
    // Forgets the damped state so the next update snaps.
    void PreviousStateIsValid(bool valid) { m_hasState = valid; }

    void OnEnable() override;
    void OnDisable() override;

private:
    Vector3 DesiredPosition() const;
    Ref<GameObject> m_follow;
    Ref<GameObject> m_lookAt;
    Vector3 m_position{0.0f};
    Quaternion m_rotation{1, 0, 0, 0};
    bool m_hasState = false;
    unsigned long long m_activationOrder = 0;
};

// Optional on a virtual camera's object: places it on a circle around its follow target at a heading.
class OrbitalFollow : public ComponentOf<OrbitalFollow> {
public:
    float Heading = 0.0f;  // degrees about the vertical; 0 puts the camera on the target's -Z side
    float Radius = 14.0f;
    float Height = 5.0f;
    Vector3 Place(const Vector3& targetPosition) const;
};

// Optional on a virtual camera's object: handheld-style shake scaled by two gains.
class CameraNoise : public ComponentOf<CameraNoise> {
public:
    float AmplitudeGain = 0.0f;
    float FrequencyGain = 0.0f;
    Vector3 PositionAmplitude{0.15f, 0.15f, 0.05f};  // units at gain 1
    Vector3 RotationAmplitude{0.6f, 0.6f, 0.3f};     // degrees at gain 1
    float BaseFrequency = 1.5f;                      // hertz at frequency gain 1

    void Advance(float deltaTime) { m_phase += deltaTime * BaseFrequency * FrequencyGain; }
    Vector3 PositionOffset() const;
    Vector3 RotationOffset() const;

private:
    double m_phase = 0.0;
};

}  // namespace engine
