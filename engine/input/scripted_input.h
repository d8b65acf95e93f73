#pragma once
// Input from a script, for tests and headless runs: a queue of timed actions (pointer press, drag and
// release at pixel positions, touches, keys, gamepad axes and buttons, scroll) applied to the input state
// when their moment comes. Moments count either frames (polls: the first poll is frame 0) or seconds of
// unscaled time (the sum of the frame times handed to the polls, so the first poll of a 1/60 s frame is at
// 1/60 s; an action at 0 is applied by the first poll).
//
// Several actions due in one poll apply in order of their moment, then of their adding. A release (pointer
// or finger up, key up) that falls in the same poll as its press waits for the next poll, and so does a
// press in the poll that released the same finger or key: every press is seen held for at least one frame
// and every release for one frame. Later actions of that finger or key wait behind it, in order.
#include <cstdint>
#include <vector>

#include "engine/input/input_state.h"

namespace engine {

class ScriptedInput : public InputSource {
public:
    enum class Clock { Frames, Seconds };

    explicit ScriptedInput(Clock clock = Clock::Seconds) : m_clock(clock) {}

    // Touch `finger` (0 is also the mouse pointer: its button and position follow it).
    ScriptedInput& PointerDown(double at, const Vector2& position, int finger = 0);
    // Moves a pressed finger (a drag) or, for finger 0 when not pressed, only the pointer position.
    ScriptedInput& PointerMove(double at, const Vector2& position, int finger = 0);
    ScriptedInput& PointerUp(double at, const Vector2& position, int finger = 0);
    // Down at `from` at `at`, `steps` evenly spaced moves reaching `to` at `at + duration`, then up there.
    ScriptedInput& Drag(double at, const Vector2& from, const Vector2& to, double duration, int steps,
                        int finger = 0);
    // Down and up at one position; the release lands `hold` later (at least the next poll).
    ScriptedInput& Tap(double at, const Vector2& position, double hold = 0.0, int finger = 0);

    ScriptedInput& KeyDown(double at, Key key);
    ScriptedInput& KeyUp(double at, Key key);
    // Key held from `at` for `hold` (at least one frame).
    ScriptedInput& KeyPress(double at, Key key, double hold = 0.0);

    // Gamepad actions also mark the gamepad connected. Axis values are clamped to -1..1.
    ScriptedInput& GamepadAxis(double at, engine::GamepadAxis axis, float value);
    ScriptedInput& GamepadButton(double at, engine::GamepadButton button, bool held);
    ScriptedInput& GamepadConnected(double at, bool connected);
    ScriptedInput& Scroll(double at, float delta);

    // Actions not yet applied.
    size_t Pending() const { return m_actions.size() - m_next + m_waiting.size(); }
    bool Finished() const { return Pending() == 0; }
    // The clock of the last poll: frames polled so far minus one, or seconds.
    double Now() const { return m_now; }

    void Poll(InputState& state, float unscaledDeltaTime) override;

private:
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Axis, Button, Connected, Scroll };
    struct Action {
        double At = 0.0;
        uint64_t Seq = 0;
        Kind What = Kind::Scroll;
        int Finger = 0;
        Vector2 Position{0.0f};
        Key KeyCode = Key::Unknown;
        int Index = 0;  // axis or button
        float Value = 0.0f;
        bool Flag = false;
    };
    ScriptedInput& Add(Action action);
    // True when the action must wait for the next poll (see above).
    bool MustWait(const Action& action) const;
    void Apply(const Action& action, InputState& state, std::vector<Touch>& touches);

    Clock m_clock;
    std::vector<Action> m_actions;  // sorted by (At, Seq)
    size_t m_next = 0;              // first action not yet applied
    uint64_t m_seq = 0;
    std::vector<Action> m_waiting;  // due, but held back to the next poll (see above)
    double m_now = -1.0;
    double m_seconds = 0.0;
    long long m_polls = 0;
    std::vector<int> m_fingersPressedThisPoll;
    std::vector<Key> m_keysPressedThisPoll;
    std::vector<int> m_fingersReleasedThisPoll;
    std::vector<Key> m_keysReleasedThisPoll;
};

}  // namespace engine
