/*
 * Turns a camera name or a state id into priorities on the virtual cameras, and shakes the view.
 * Awake resolves the camera object, its brain and the list of virtual cameras that the other
 * methods work on, then subscribes to state changes. A state change goes through the table of
 * links and ends in the same switch by name that callers can use directly.
 */
#include "fx/camera_manager.h"

#include "core/state_manager.h"
#include "engine/base/log.h"
#include "engine/cameras/camera_brain.h"
#include "engine/cameras/virtual_camera.h"
#include "engine/scene/random.h"
#include "engine/scene/time.h"

namespace Vosk::FX {

void CameraManager::Awake() {
    SingletonMB::Awake();
    engine::World* world = GetWorld();
    if (!m_targetCamera) {
        if (engine::GameObject* main = world->Find("Main Camera"))
            m_targetCamera.Reset(main);
        else if (auto* brain = world->FindObjectOfType<engine::CameraBrain>())
            m_targetCamera.Reset(brain->GetGameObject());
    }
    if (m_targetCamera) m_cameraBrain.Reset(m_targetCamera->GetComponent<engine::CameraBrain>());
    if (m_virtualCameras) {
        // The true argument takes in inactive cameras too; SwitchToVirtualCamera activates them
        // when they are chosen.
        for (engine::VirtualCamera* camera :
             m_virtualCameras->GetComponentsInChildren<engine::VirtualCamera>(true)) {
            m_vCams.emplace_back(camera);
        }
    }
    if (auto* states = Core::StateManager::Instance()) {
        m_stateSubscription = {states->OnStateChanged, [this](const std::string& id) { OnStateChanged(id); }};
    }
}

void CameraManager::OnDestroy() {
    // The subscribed lambda holds this, so the subscription must not outlive the manager.
    m_stateSubscription.Reset();
}

void CameraManager::OnStateChanged(const std::string& stateId) {
    for (const StateToVCamLink& link : m_autolinkedCameras) {
        if (link.StateId == stateId && link.VirtualCamera) {
            SwitchToVirtualCamera(link.VirtualCamera->GetGameObject()->GetName());
        }
    }
}

engine::VirtualCamera* CameraManager::GetVirtualCamera(const std::string& name) const {
    for (const auto& camera : m_vCams) {
        if (camera && camera->GetGameObject()->GetName() == name) return camera.Get();
    }
    return nullptr;
}

void CameraManager::SwitchToVirtualCamera(const std::string& name) {
    if (m_vCams.empty()) {
        engine::Log::Warning("No Virtual Cameras root defined");
        return;
    }
    // The loop does not stop at a match, because each remaining camera still has to drop to 0.
    // Names should be unique: two cameras sharing one would both get 10, and the later one would
    // become current.
    for (const auto& camera : m_vCams) {
        if (!camera) continue;
        if (camera->GetGameObject()->GetName() == name) {
            camera->Priority = 10;
            camera->GetGameObject()->SetActive(true);
            m_currentVCam = camera;
        } else {
            camera->Priority = 0;
        }
    }
}

bool CameraManager::IsRigDriven() const {
    return m_cameraBrain && m_cameraBrain->IsEnabled();
}

void CameraManager::Noise(float amplitudeGain, float frequencyGain) {
    for (const auto& camera : m_vCams) {
        if (!camera) continue;
        if (auto* noise = camera->GetComponent<engine::CameraNoise>()) {
            noise->AmplitudeGain = amplitudeGain;
            noise->FrequencyGain = frequencyGain;
        }
    }
}

void CameraManager::Shake(float duration, float amplitude) {
    StartRoutine(ShakeRoutine(duration, amplitude));
}

engine::Routine CameraManager::ShakeRoutine(float duration, float amplitude) {
    // With an enabled brain the shake goes through the noise of the virtual cameras; the camera
    // object is moved by hand only when no brain drives it.
    if (IsRigDriven()) {
        // The amplitude drives the noise frequency; the amplitude gain is simply switched on.
        Noise(1.0f, amplitude);
        co_await engine::WaitForSeconds(duration);
        Noise(0.0f, 0.0f);
        co_return;
    }
    if (!m_targetCamera) co_return;
    engine::Transform* camera = m_targetCamera->GetTransform();
    // Each offset is added to this saved position, not to the last shaken one, so the camera
    // cannot drift and ends exactly where it began.
    const engine::Vector3 start = camera->GetLocalPosition();
    float elapsed = 0.0f;
    while (elapsed < duration) {
        engine::Vector3 v(engine::Random::Value(), engine::Random::Value(), engine::Random::Value());
        // Maps each component v to 2v - 1 and normalizes, so the offset's length is the amplitude:
        // (1, 0.5, 0.5) becomes (1, 0, 0), and with amplitude 0.2 the offset is (0.2, 0, 0).
        engine::Vector3 offset = engine::Math::Normalized(v * 2.0f - engine::Vector3(1.0f)) * amplitude;
        camera->SetLocalPosition(start + offset);
        elapsed += engine::Time::DeltaTime();
        co_await engine::EndOfFrame();
        // The object may have been destroyed while the routine was suspended, which would leave
        // the raw transform pointer dangling.
        if (!m_targetCamera) co_return;
    }
    camera->SetLocalPosition(start);
}

}  // namespace Vosk::FX
