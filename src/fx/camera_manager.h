#pragma once
// Chooses which virtual camera drives the real camera: by name, or automatically on each state change
// through a table of links. Can also shake the view.
#include <string>
#include <vector>

#include "core/singleton_mb.h"
#include "engine/scene/event.h"

namespace engine {
class CameraBrain;
class VirtualCamera;
}  // namespace engine

namespace Vosk::FX {

struct StateToVCamLink {
    std::string StateId;
    engine::Ref<engine::VirtualCamera> VirtualCamera;
};

class CameraManager : public engine::ComponentOf<CameraManager, Core::SingletonMB<CameraManager>> {
public:
    // The real camera's object; when empty, the object named "Main Camera" (or the first brain's object).
    engine::Ref<engine::GameObject> m_targetCamera;
    // Root under which every virtual camera lies.
    engine::Ref<engine::GameObject> m_virtualCameras;
    std::vector<StateToVCamLink> m_autolinkedCameras;

    engine::VirtualCamera* GetVirtualCamera(const std::string& name) const;
    void SwitchToVirtualCamera(const std::string& name);
    engine::CameraBrain* GetBrain() const { return m_cameraBrain.Get(); }
    engine::VirtualCamera* GetCurrentCamera() const { return m_currentVCam.Get(); }
    bool IsRigDriven() const;
    void Shake(float duration, float amplitude);
    void Noise(float amplitudeGain, float frequencyGain);
    const std::vector<engine::Ref<engine::VirtualCamera>>& VirtualCameras() const { return m_vCams; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnStateChanged(const std::string& stateId);
    engine::Routine ShakeRoutine(float duration, float amplitude);

    std::vector<engine::Ref<engine::VirtualCamera>> m_vCams;
    engine::Ref<engine::CameraBrain> m_cameraBrain;
    engine::Ref<engine::VirtualCamera> m_currentVCam;
    engine::EventSubscription<const std::string&> m_stateSubscription;
};

}  // namespace Vosk::FX
