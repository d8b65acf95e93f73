#pragma once
// Steps the camera brains after LateUpdate and keeps the list of enabled virtual cameras.
#include <vector>

#include "engine/scene/world_system.h"

namespace engine {

class VirtualCamera;
class CameraBrain;

class CameraSystem : public WorldSystem {
public:
    using WorldSystem::WorldSystem;

    // Returns the activation order given to the camera (newer cameras win priority ties).
    unsigned long long Register(VirtualCamera* camera);
    void Unregister(VirtualCamera* camera);
    void Register(CameraBrain* brain);
    void Unregister(CameraBrain* brain);
    const std::vector<VirtualCamera*>& Cameras() const { return m_cameras; }
    // The enabled camera of highest priority (newest on ties), or null.
    VirtualCamera* LiveCamera() const;

    void OnCameraStage() override;

private:
    std::vector<VirtualCamera*> m_cameras;
    std::vector<CameraBrain*> m_brains;
    unsigned long long m_activations = 0;
};

}  // namespace engine
