#pragma once
// Plays the player's car in headless runs through the real on-screen stick: every frame it presses the
// pointer at the point of the stick that points toward the closest opponent, turning back toward the
// centre when the car nears the rim.
#include "engine/input/input_state.h"

class Autopilot : public engine::InputSource {
public:
    // Beyond this fraction of the arena radius the car heads back toward the centre.
    float m_rimFraction = 0.75f;

    void Poll(engine::InputState& state, float unscaledDeltaTime) override;
    bool Pressing() const { return m_pressing; }

private:
    bool m_pressing = false;
};
