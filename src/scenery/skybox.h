#pragma once
// Turns the sky object steadily about the vertical axis.
#include "engine/base/math.h"
#include "engine/scene/component.h"

class Skybox : public engine::ComponentOf<Skybox> {
public:
    float m_turnSpeeed = 100.0f;       // degrees per second about Y
    float m_startRotation = 180.0f;    // heading at start, degrees
    engine::Vector3 m_rotation{0.0f};  // current angles about x, y, z in degrees (y is not wrapped)

    void Start() override;
    void Update() override;
};
