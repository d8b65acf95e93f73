#pragma once
// A stand-in driver for whole fields of cars in tests and benchmarks: full throttle, a new random
// steer in [-1, 1] every second of game time, and full lock back toward the arena's centre once the car
// is farther than m_rimRadius from it (so the field keeps driving instead of leaving the arena).
#include "vehicles/pilot.h"

namespace derby::scenarios {

class SwervingPilot : public engine::ComponentOf<SwervingPilot, Pilot> {
public:
    // Distance from the centre (world units, in the ground plane) beyond which the car turns back.
    float m_rimRadius = 70.0f;

    void Update() override;

private:
    float m_timer = 0.0f;   // game seconds until the next swerve
    float m_swerve = 0.0f;  // steer held until then
};

}  // namespace derby::scenarios
