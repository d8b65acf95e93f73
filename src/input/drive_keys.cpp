#include "input/drive_keys.h"

#include <algorithm>
#include <cmath>

#include "core/save_manager.h"

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Key;

namespace {

// A gamepad axis past the dead zone, else 0; unreadable values count as 0.
float Axis(const engine::InputState& input, GamepadAxis axis) {
    const float value = input.GetGamepadAxis(axis);
    if (!std::isfinite(value) || std::fabs(value) < DriveKeys::c_deadZone) return 0.0f;
    return std::clamp(value, -1.0f, 1.0f);
}

}  // namespace

DriveKeys DriveKeys::Read(const engine::InputState& input) {
    auto held = [&input](Key a, Key b) { return input.GetKey(a) || input.GetKey(b) ? 1.0f : 0.0f; };
    DriveKeys keys;
    keys.Throttle = held(Key::UpArrow, Key::W) - held(Key::DownArrow, Key::S);
    keys.Steer = held(Key::RightArrow, Key::D) - held(Key::LeftArrow, Key::A);
    if (input.GamepadConnected()) {
        // Triggers rest at 0 (or -1 on some pads: clamped away) and press toward +1.
        const float pad = std::max(0.0f, Axis(input, GamepadAxis::TriggerRight)) -
                          std::max(0.0f, Axis(input, GamepadAxis::TriggerLeft));
        float steer = Axis(input, GamepadAxis::LeftX);
        if (input.GetGamepadButton(GamepadButton::DPadRight)) steer += 1.0f;
        if (input.GetGamepadButton(GamepadButton::DPadLeft)) steer -= 1.0f;
        keys.Throttle = std::clamp(keys.Throttle + pad, -1.0f, 1.0f);
        keys.Steer = std::clamp(keys.Steer + steer, -1.0f, 1.0f);
    }
    return keys;
}

bool DriveKeys::CarRelative() {
    Vosk::Core::SaveManager* save = Vosk::Core::SaveManager::Instance();
    return !save || save->GetBool(c_carRelativeKey, true);
}

DriveCommand CarRelativeCommand(const DriveKeys& keys, float forwardSpeed, float maxVelocity) {
    DriveCommand command;
    if (!keys.Any()) return command;
    const bool rolling = std::fabs(forwardSpeed) > c_standingSpeed;
    // The way the car travels: its motion while it rolls, else the way the throttle sends it.
    const float travel =
        rolling ? (forwardSpeed > 0.0f ? 1.0f : -1.0f) : (keys.Throttle < 0.0f ? -1.0f : 1.0f);
    if (keys.Throttle != 0.0f) {
        command.Speed = keys.Throttle;
    } else if (maxVelocity > 0.0f && rolling) {
        command.Speed = std::clamp(forwardSpeed / maxVelocity, -1.0f, 1.0f);
    }
    if (command.Speed == 0.0f) return command;
    // The car's turn is steering x commanded speed (x 1.5 when that is negative): against the motion (a
    // brake or a push against a backward roll) the sign is turned around, and a brake's 1.5 taken out, so
    // the nose follows the wheel as the car still travels.
    const float commanded = command.Speed > 0.0f ? 1.0f : -1.0f;
    command.Steer = keys.Steer * travel * commanded;
    if (commanded < 0.0f && travel > 0.0f) command.Steer /= 1.5f;
    return command;
}
