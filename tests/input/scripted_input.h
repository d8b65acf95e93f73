#pragma once
// An input source that a test scripts: the pointer, held keys and the gamepad's left stick, triggers and
// buttons, applied at the start of every frame as a device would report them.
#include <set>

#include "core/save_manager.h"
#include "engine/input/input_state.h"
#include "engine/scene/world.h"
#include "engine/storage/prefs.h"
#include "input/drive_keys.h"

namespace derby::test {

// (Named apart from the canvas tests' ScriptedInput: both live in derby::test.)
class ScriptedDeviceInput : public engine::InputSource {
public:
    engine::Vector2 Pointer{0.0f};
    bool Pressed = false;
    std::set<engine::Key> Keys;
    bool GamepadConnected = false;
    engine::Vector2 LeftStick{0.0f};                // controller convention: +y is down
    float TriggerLeft = 0.0f, TriggerRight = 0.0f;  // 0 released .. 1 pressed
    std::set<engine::GamepadButton> Buttons;

    void Poll(engine::InputState& state, float) override {
        state.SetPointer(Pointer, Pressed);
        for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k) {
            auto key = static_cast<engine::Key>(k);
            state.SetKey(key, Keys.count(key) > 0);
        }
        state.SetGamepadConnected(GamepadConnected);
        state.SetGamepadAxis(engine::GamepadAxis::LeftX, LeftStick.x);
        state.SetGamepadAxis(engine::GamepadAxis::LeftY, LeftStick.y);
        state.SetGamepadAxis(engine::GamepadAxis::TriggerLeft, TriggerLeft);
        state.SetGamepadAxis(engine::GamepadAxis::TriggerRight, TriggerRight);
        for (int b = 0; b < static_cast<int>(engine::GamepadButton::Count); ++b) {
            auto button = static_cast<engine::GamepadButton>(b);
            state.SetGamepadButton(button, Buttons.count(button) > 0);
        }
    }
};

// Keys and gamepad read in screen axes, like the touch stick: the other choice the settings keep (the
// default reads them in the car's own frame).
inline void ChooseScreenAxesKeys(engine::World& world) {
    world.GetPrefs().SetString(Vosk::Core::SaveManager::c_versionKey, "1.0");  // the store's start keeps it
    world.GetPrefs().SetInt(DriveKeys::c_carRelativeKey, 0);
    world.CreateGameObject("SaveManager")->AddComponent<Vosk::Core::SaveManager>();
}

}  // namespace derby::test
