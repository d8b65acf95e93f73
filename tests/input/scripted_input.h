#pragma once
// An input source that a test scripts: the pointer, held keys and the gamepad's left stick, applied at
// the start of every frame as a device would report them.
#include <set>

#include "engine/input/input_state.h"

namespace derby::test {

// (Named apart from the canvas tests' ScriptedInput: both live in derby::test.)
class ScriptedDeviceInput : public engine::InputSource {
public:
    engine::Vector2 Pointer{0.0f};
    bool Pressed = false;
    std::set<engine::Key> Keys;
    bool GamepadConnected = false;
    engine::Vector2 LeftStick{0.0f};  // controller convention: +y is down

    void Poll(engine::InputState& state, float) override {
        state.SetPointer(Pointer, Pressed);
        for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k) {
            auto key = static_cast<engine::Key>(k);
            state.SetKey(key, Keys.count(key) > 0);
        }
        state.SetGamepadConnected(GamepadConnected);
        state.SetGamepadAxis(engine::GamepadAxis::LeftX, LeftStick.x);
        state.SetGamepadAxis(engine::GamepadAxis::LeftY, LeftStick.y);
    }
};

}  // namespace derby::test
