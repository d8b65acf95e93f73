#pragma once
// Sits on the real camera: every frame it takes the pose of the live virtual camera (highest priority),
// blending over BlendTime seconds with an ease-in-out when the live camera changes, plus its noise.
#include <functional>

#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace engine {

class VirtualCamera;

class CameraBrain : public ComponentOf<CameraBrain> {
public:
    float BlendTime = 0.8f;
    // Game time by default: a paused game holds the camera.
    bool IgnoreTimeScale = false;

    VirtualCamera* ActiveVirtualCamera() const;
    bool IsBlending() const { return m_blendElapsed < m_blendDuration; }
    float OutputFieldOfView() const { return m_fieldOfView; }
    // Called after each pose update with the vertical field of view (the render camera listens).
    std::function<void(float)> OnFieldOfView;

    void OnEnable() override;
    void OnDisable() override;
    // Moves this object to the blended pose for this frame.
    void UpdateBrain(float deltaTime);

private:
    Ref<VirtualCamera> m_active;
    Vector3 m_fromPosition{0.0f};
    Quaternion m_fromRotation{1, 0, 0, 0};
    float m_fromFieldOfView = 60.0f;
    float m_blendElapsed = 0.0f;
    float m_blendDuration = 0.0f;
    float m_fieldOfView = 60.0f;
};

}  // namespace engine
