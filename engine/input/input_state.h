#pragma once
// Per-frame input: touches, the primary pointer, keys and one gamepad. An InputSource fills it at the
// start of every frame; Input is the facade over the current World's state.
#include <array>
#include <memory>
#include <vector>

#include "engine/base/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int FingerId = 0;
    Vector2 Position{0.0f};       // screen pixels, origin bottom left
    Vector2 DeltaPosition{0.0f};  // since last frame
    TouchPhase Phase = TouchPhase::Began;
};

// The phase a platform reports for a touch this frame: a new touch begins (whatever else happened to it),
// then a cancel or a lift ends it, else it moved or stood still.
TouchPhase ReportedPhase(bool began, bool canceled, bool ended, const Vector2& delta);

enum class Key {
    Unknown,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

// Sticks read -1..1 with +x right and +y up; triggers 0..1.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
enum class GamepadButton {
    South,
    East,
    West,
    North,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count
};

class InputState {
public:
    // Clears the per-frame edges (down/up) and finished touches; called before the source polls.
    void BeginFrame();

    // Written by input sources.
    void SetKey(Key key, bool held);
    void SetPointer(const Vector2& position, bool pressed);
    void SetTouches(std::vector<Touch> touches) { m_touches = std::move(touches); }
    void SetGamepadConnected(bool connected) { m_gamepadConnected = connected; }
    void SetGamepadAxis(GamepadAxis axis, float value) {
        if (InRange(axis, m_axes)) m_axes[static_cast<int>(axis)] = value;
    }
    void SetGamepadButton(GamepadButton button, bool held);
    void SetScrollDelta(float delta) { m_scroll = delta; }

    // Read by the game. Out-of-range keys, buttons, axes (the Count markers) read as released / 0.
    bool GetKey(Key key) const { return Read(m_keys, key); }
    bool GetKeyDown(Key key) const { return Read(m_keysDown, key); }
    bool GetKeyUp(Key key) const { return Read(m_keysUp, key); }
    // The primary pointer (mouse, or the first touch): button 0 only.
    bool GetMouseButton(int button) const { return button == 0 && m_pointerPressed; }
    bool GetMouseButtonDown(int button) const { return button == 0 && m_pointerDown; }
    bool GetMouseButtonUp(int button) const { return button == 0 && m_pointerUp; }
    const Vector2& MousePosition() const { return m_pointerPosition; }
    int TouchCount() const { return static_cast<int>(m_touches.size()); }
    // The touch at `index` (0..TouchCount()-1); outside that, a canceled touch with finger id -1.
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& Touches() const { return m_touches; }
    bool GamepadConnected() const { return m_gamepadConnected; }
    float GetGamepadAxis(GamepadAxis axis) const {
        return InRange(axis, m_axes) ? m_axes[static_cast<int>(axis)] : 0.0f;
    }
    bool GetGamepadButton(GamepadButton b) const { return Read(m_buttons, b); }
    bool GetGamepadButtonDown(GamepadButton b) const { return Read(m_buttonsDown, b); }
    float ScrollDelta() const { return m_scroll; }

private:
    template <typename E, typename Array>
    static bool InRange(E value, const Array& array) {
        return static_cast<int>(value) >= 0 && static_cast<size_t>(value) < array.size();
    }
    template <typename E, size_t N>
    static bool Read(const std::array<bool, N>& array, E value) {
        return InRange(value, array) && array[static_cast<int>(value)];
    }

    static constexpr int c_keyCount = static_cast<int>(Key::Count);
    static constexpr int c_buttonCount = static_cast<int>(GamepadButton::Count);
    std::array<bool, c_keyCount> m_keys{}, m_keysDown{}, m_keysUp{};
    std::array<bool, c_buttonCount> m_buttons{}, m_buttonsDown{};
    std::array<float, static_cast<int>(GamepadAxis::Count)> m_axes{};
    std::vector<Touch> m_touches;
    Vector2 m_pointerPosition{0.0f};
    bool m_pointerPressed = false, m_pointerDown = false, m_pointerUp = false;
    bool m_gamepadConnected = false;
    float m_scroll = 0.0f;
};

// Fills the input state once per frame (SDL events, a script, an autopilot).
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(InputState& state, float unscaledDeltaTime) = 0;
};

// Facade over the current World's input state. The World sets it, per thread, whenever it becomes
// current; with no world current it reads an empty state.
class Input {
public:
    static const InputState& State();
    static void SetCurrentState(const InputState* state);
    static bool GetKey(Key key) { return State().GetKey(key); }
    static bool GetKeyDown(Key key) { return State().GetKeyDown(key); }
    static bool GetKeyUp(Key key) { return State().GetKeyUp(key); }
    static bool GetMouseButton(int b) { return State().GetMouseButton(b); }
    static bool GetMouseButtonDown(int b) { return State().GetMouseButtonDown(b); }
    static bool GetMouseButtonUp(int b) { return State().GetMouseButtonUp(b); }
    static Vector2 MousePosition() { return State().MousePosition(); }
    static int TouchCount() { return State().TouchCount(); }
    static const Touch& GetTouch(int i) { return State().GetTouch(i); }
};

}  // namespace engine
