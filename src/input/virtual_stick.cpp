#include "input/virtual_stick.h"

#include <cmath>

#include "engine/input/input_state.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "input/drive_keys.h"

using engine::Input;
using engine::Key;
using engine::Vector2;
using engine::Vector3;

void VirtualStick::Awake() {
    m_stick = GetTransform()->Find("Stick");
}

void VirtualStick::Update() {
    if (Input::GetMouseButton(0)) {
        Vector2 pointer = Input::MousePosition();
        Vector3 offset = Vector3(pointer.x, pointer.y, 0.0f) - GetTransform()->GetPosition();
        float length = engine::Math::Magnitude(offset);
        if (length > m_maxAmplitude) offset *= m_maxAmplitude / length;
        if (m_stick) m_stick->SetLocalPosition(offset);
        if (m_maxAmplitude > 0.0f) {
            Raise(Vector2(offset.x / m_maxAmplitude, offset.y / m_maxAmplitude));
        } else {
            Raise(Vector2(0.0f));
        }
        return;
    }

    // Keys and gamepad give a screen-axes value only when chosen so in the settings; otherwise the
    // player's pilot reads them in the car's own frame.
    Vector2 value = DriveKeys::CarRelative() ? Vector2(0.0f) : ReadKeysAndGamepad();
    if (value != Vector2(0.0f)) {
        // The knob shows the keyboard or gamepad value too.
        if (m_stick) m_stick->SetLocalPosition(Vector3(value * m_maxAmplitude, 0.0f));
        Raise(value);
        return;
    }
    if (m_stick) m_stick->SetLocalPosition(m_stick->GetLocalPosition() * 0.75f);
    Raise(Vector2(0.0f));
}

void VirtualStick::OnDisable() {
    Raise(Vector2(0.0f));
}

void VirtualStick::Raise(const Vector2& value) {
    if (OnSpeedDirectionChange.HasSubscribers()) OnSpeedDirectionChange.Invoke(value);
}

Vector2 VirtualStick::ReadKeysAndGamepad() {
    const engine::InputState& input = Input::State();
    auto held = [&input](Key a, Key b) { return input.GetKey(a) || input.GetKey(b) ? 1.0f : 0.0f; };
    Vector2 keys(held(Key::RightArrow, Key::D) - held(Key::LeftArrow, Key::A),
                 held(Key::UpArrow, Key::W) - held(Key::DownArrow, Key::S));
    float keysLength = engine::Math::Magnitude(keys);
    if (keysLength > 0.0f) return keysLength > 1.0f ? keys / keysLength : keys;

    if (!input.GamepadConnected()) return Vector2(0.0f);
    // The engine's gamepad axes read +x right and +y up (the platform turns SDL's +y-down around).
    Vector2 pad(input.GetGamepadAxis(engine::GamepadAxis::LeftX),
                input.GetGamepadAxis(engine::GamepadAxis::LeftY));
    if (!std::isfinite(pad.x) || !std::isfinite(pad.y)) return Vector2(0.0f);
    float padLength = engine::Math::Magnitude(pad);
    if (padLength < c_gamepadDeadZone) return Vector2(0.0f);
    return padLength > 1.0f ? pad / padLength : pad;
}
