#pragma once
// The human player's pilot: turns the virtual stick's value into the car's speed and steering. The stick
// is read in fixed world axes (screen right = world +x, screen up = world +z) whatever the camera does.
#include "engine/base/math.h"
#include "engine/scene/event.h"
#include "vehicles/pilot.h"

class Player : public engine::ComponentOf<Player, Pilot> {
public:
    Player() = default;
    Player(const Player& other) : ComponentOf(other) {}

    // Marks the car as the player's (and hides its sensors) before the first frame.
    void Start() override;
    // Listens to the stick (a second call does not listen twice).
    void StartGame() override;
    // Resets the car and stops listening to the stick.
    void Reset() override;
    void OnDestroy() override;

    // Points the match cameras at this car: "GameCamera" follows and looks at the child "LookDummy",
    // "IntroCamera" follows and looks at the car's object.
    void SetupCameras();

    // One stick value (x screen right, y screen up, length at most 1) to car controls. Ignored while the
    // car is dead or not playing. A zero value with keys or gamepad held drives by those, in the car's own
    // frame, unless the settings read them in screen axes (then the stick's value carries them).
    void OnStickDirectionChanged(const engine::Vector2& stick);

    // A moving car switches between forward and reverse only when the stick points more than this much of
    // its length against the present direction of travel.
    static constexpr float c_reverseHysteresis = 0.5f;

private:
    engine::EventSubscription<engine::Vector2> m_stickSubscription;
};
