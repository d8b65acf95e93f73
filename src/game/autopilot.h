#pragma once
// Plays the player's car in headless runs through the real on-screen stick: every frame it presses the
// pointer at the point of the stick that points toward the closest opponent (or a crate nearer than
// it), turning back toward the centre rather than following a car over the rim.
#include "engine/input/input_state.h"
#include "engine/scene/ref.h"

class VirtualStick;

class Autopilot : public engine::InputSource {
public:
    // When where the car will be in m_rimLookAhead seconds lies beyond this fraction of the arena radius,
    // the car does not chase a car that is farther out than itself by more than m_rimMargin units, nor
    // any car once that point lies past the rim itself; it heads back toward the centre instead.
    float m_rimLookAhead = 1.0f;
    float m_rimFraction = 0.9f;
    float m_rimMargin = 6.0f;
    // A crate lying within this many units, and nearer than the car to ram, is driven to first.
    float m_crateReach = 60.0f;
    // A target nearer than this and more than m_besideAngle degrees off the heading is beside the car:
    // it drives straight on for m_extendTime seconds before turning back at it.
    float m_closeDistance = 25.0f;
    float m_besideAngle = 75.0f;
    float m_extendTime = 1.2f;

    void Poll(engine::InputState& state, float unscaledDeltaTime) override;

private:
    double m_extendUntil = 0.0;
    engine::Ref<VirtualStick> m_stick;  // looked up once, again if it goes
};
