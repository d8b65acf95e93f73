#pragma once
// Keys and gamepad read in the car's own frame, the way desktop players drive: Up/W or the right trigger
// accelerates, Down/S or the left trigger brakes and then reverses, Left/Right (A/D, the d-pad, the left
// stick's x) steer. The other way, kept as a choice in the settings, reads them like the touch stick in
// fixed screen axes (VirtualStick); the touch stick itself is always read in screen axes.
#include "engine/input/input_state.h"

struct DriveKeys {
    float Throttle = 0.0f;  // -1 (brake, then reverse) .. +1 (accelerate)
    float Steer = 0.0f;     // -1 full left .. +1 full right, as the steering wheel points
    bool Any() const { return Throttle != 0.0f || Steer != 0.0f; }

    // Saved choice (bool, on when absent): keys and gamepad drive the car in its own frame.
    static constexpr const char* c_carRelativeKey = "CarRelativeKeys";
    // Gamepad deflections (sticks and triggers) below this are ignored.
    static constexpr float c_deadZone = 0.2f;

    // The keys and gamepad as held now.
    static DriveKeys Read(const engine::InputState& input);
    // The saved choice; on when there is no save store.
    static bool CarRelative();
};

// What the player's pilot commands (Car::SetSpeed, Car::SetSteer).
struct DriveCommand {
    float Speed = 0.0f;
    float Steer = 0.0f;
};

// Ground speed (units per second) along the heading below which the car counts as standing: Down then
// reverses instead of braking.
constexpr float c_standingSpeed = 0.5f;

// Car commands for `keys` on a car moving at `forwardSpeed` (units per second along its heading, negative
// when it rolls backward) with the speed cap `maxVelocity`. The car turns in proportion to its commanded
// speed, so:
// - Up accelerates, Down brakes while the car still rolls forward and reverses once it stands;
// - the nose turns the way the wheel points while rolling forward (braking included) and swings the other
//   way while backing up, as a real car's does;
// - steering alone keeps the present speed (a coasting car still turns; a standing one does not move).
DriveCommand CarRelativeCommand(const DriveKeys& keys, float forwardSpeed, float maxVelocity);
