/*
 * Holds the enabled cameras and brains as plain pointers, picks the live camera, and steps both
 * lists in the camera stage. For each brain, the active cameras are updated first and the brain
 * afterwards, so the brain works from poses already advanced by its own time step.
 */
#include "engine/cameras/camera_system.h"

#include <algorithm>

#include "engine/cameras/camera_brain.h"
#include "engine/cameras/virtual_camera.h"
#include "engine/scene/time.h"

namespace engine {

unsigned long long CameraSystem::Register(VirtualCamera* camera) {
    if (std::find(m_cameras.begin(), m_cameras.end(), camera) == m_cameras.end()) m_cameras.push_back(camera);
    // The counter rises even when the camera is already listed, so registering again makes it the
    // newest. The first number given is 1, above the 0 a camera holds before it is enabled.
    return ++m_activations;
}

void CameraSystem::Unregister(VirtualCamera* camera) {
    m_cameras.erase(std::remove(m_cameras.begin(), m_cameras.end(), camera), m_cameras.end());
}

void CameraSystem::Register(CameraBrain* brain) {
    if (std::find(m_brains.begin(), m_brains.end(), brain) == m_brains.end()) m_brains.push_back(brain);
}

void CameraSystem::Unregister(CameraBrain* brain) {
    m_brains.erase(std::remove(m_brains.begin(), m_brains.end(), brain), m_brains.end());
}

VirtualCamera* CameraSystem::LiveCamera() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* camera : m_cameras) {
        if (!camera->IsActiveAndEnabled()) continue;
        // With priorities 10, 10 and 5 and activation orders 3, 5 and 9, the second camera wins:
        // priority is compared first and order only breaks the tie.
        if (!best || camera->Priority > best->Priority ||
            (camera->Priority == best->Priority && camera->ActivationOrder() > best->ActivationOrder())) {
            best = camera;
        }
    }
    return best;
}

void CameraSystem::OnCameraStage() {
    // Copy: a camera's update never changes the lists, but a brain callback might.
    std::vector<VirtualCamera*> cameras = m_cameras;
    std::vector<CameraBrain*> brains = m_brains;
    for (CameraBrain* brain : brains) {
        const float dt = brain->IgnoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime();
        for (VirtualCamera* camera : cameras) {
            if (camera->IsActiveAndEnabled()) camera->UpdateState(dt);
        }
        brain->UpdateBrain(dt);
    }
}

}  // namespace engine
