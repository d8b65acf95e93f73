/*
 * Drives the real camera's transform and field of view from whichever virtual camera CameraSystem
 * reports as live. The brain registers with that system while enabled. Each update detects a
 * change of live camera, blends from the pose saved at that moment, adds noise, then writes the
 * transform before notifying OnFieldOfView.
 */
#include "engine/cameras/camera_brain.h"

#include "engine/cameras/camera_system.h"
#include "engine/cameras/virtual_camera.h"
#include "engine/scene/world.h"

namespace engine {

VirtualCamera* CameraBrain::ActiveVirtualCamera() const {
    return m_active.Get();
}

void CameraBrain::OnEnable() {
    GetWorld()->GetSystem<CameraSystem>().Register(this);
}

void CameraBrain::OnDisable() {
    if (World* world = GetWorld()) world->GetSystem<CameraSystem>().Unregister(this);
}

void CameraBrain::UpdateBrain(float deltaTime) {
    VirtualCamera* live = GetWorld()->GetSystem<CameraSystem>().LiveCamera();
    Transform* self = GetTransform();
    // The starting pose is the object's current one, so a change in mid-blend continues without a
    // jump. Losing the live camera also sets m_blendDuration, so with a nonzero BlendTime the next
    // camera is blended to, not cut to.
    if (live != m_active.Get()) {
        // Blend from where the real camera is now; the very first camera is taken at once.
        const bool first = !m_active && m_blendDuration == 0.0f && m_blendElapsed == 0.0f;
        m_fromPosition = self->GetPosition();
        m_fromRotation = self->GetRotation();
        m_fromFieldOfView = m_fieldOfView;
        m_blendElapsed = 0.0f;
        m_blendDuration = first ? 0.0f : BlendTime;
        m_active.Reset(live);
    }
    if (!live) return;

    // Read afresh each frame, so a blend ends on the camera's current pose even if it moves.
    Vector3 position = live->StatePosition();
    Quaternion rotation = live->StateRotation();
    float fieldOfView = live->FieldOfView;
    if (m_blendElapsed < m_blendDuration) {
        m_blendElapsed += deltaTime;
        float t = Math::Clamp01(m_blendElapsed / m_blendDuration);
        // With BlendTime 0.8 and 0.2 seconds elapsed, t = 0.25 becomes 0.0625 * 2.5 = 0.156.
        t = t * t * (3.0f - 2.0f * t);  // ease in and out
        position = Math::Lerp(m_fromPosition, position, t);
        rotation = Math::Slerp(m_fromRotation, rotation, t);
        fieldOfView = Math::Lerp(m_fromFieldOfView, fieldOfView, t);
    }
    // Noise is added after blending, so it is at full strength during a blend. Its offset is
    // turned into the camera's axes before the shake alters rotation.
    if (CameraNoise* noise = live->GetComponent<CameraNoise>()) {
        noise->Advance(deltaTime);
        position += rotation * noise->PositionOffset();
        rotation = rotation * Math::Euler(noise->RotationOffset());
    }
    self->SetPositionAndRotation(position, rotation);
    m_fieldOfView = fieldOfView;
    if (OnFieldOfView) OnFieldOfView(fieldOfView);
}

}  // namespace engine
