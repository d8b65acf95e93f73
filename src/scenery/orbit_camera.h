#pragma once
// Makes an orbiting virtual camera circle its target at a steady rate.
#include "engine/cameras/virtual_camera.h"
#include "engine/scene/component.h"

class OrbitCamera : public engine::ComponentOf<OrbitCamera> {
public:
    float speed = 10.0f;  // degrees per second

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::OrbitalFollow> m_orbital;
};
