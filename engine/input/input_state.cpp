/*
 * Stores the current level of each input and derives the one-frame edges from changes in that
 * level. BeginFrame clears the edges, then the setters compare each new value with the stored one,
 * so the order of the two matters. Input gives static access to whichever state was made current
 * on the calling thread.
 */
#include "engine/input/input_state.h"

#include <algorithm>

namespace engine {

void InputState::BeginFrame() {
    // Only edges are cleared. The held arrays keep their values, since the setters need them to
    // notice the next change.
    m_keysDown.fill(false);
    m_keysUp.fill(false);
    m_buttonsDown.fill(false);
    m_pointerDown = m_pointerUp = false;
    m_scroll = 0.0f;
    m_touches.erase(std::remove_if(m_touches.begin(), m_touches.end(),
                                   [](const Touch& t) {
                                       return t.Phase == TouchPhase::Ended || t.Phase == TouchPhase::Canceled;
                                   }),
                    m_touches.end());
    for (Touch& t : m_touches) {
        // Surviving touches become stationary, so a source that reports nothing new for a finger
        // leaves it resting with no movement.
        t.Phase = TouchPhase::Stationary;
        t.DeltaPosition = Vector2(0.0f);
    }
}

const Touch& InputState::GetTouch(int index) const {
    // Static, so the returned reference stays valid after the call.
    static const Touch none{-1, Vector2(0.0f), Vector2(0.0f), TouchPhase::Canceled};
    return index >= 0 && index < TouchCount() ? m_touches[index] : none;
}

void InputState::SetKey(Key key, bool held) {
    if (!InRange(key, m_keys)) return;
    int i = static_cast<int>(key);
    // An edge needs a change of level: setting a held key again adds nothing. A press and a
    // release within one frame set both edges.
    if (held && !m_keys[i]) m_keysDown[i] = true;
    if (!held && m_keys[i]) m_keysUp[i] = true;
    m_keys[i] = held;
}

void InputState::SetPointer(const Vector2& position, bool pressed) {
    m_pointerPosition = position;
    if (pressed && !m_pointerPressed) m_pointerDown = true;
    if (!pressed && m_pointerPressed) m_pointerUp = true;
    m_pointerPressed = pressed;
}

void InputState::SetGamepadButton(GamepadButton button, bool held) {
    if (!InRange(button, m_buttons)) return;
    int i = static_cast<int>(button);
    if (held && !m_buttons[i]) m_buttonsDown[i] = true;
    m_buttons[i] = held;
}

namespace {
// Each thread has its own pointer, so setting the state on one thread does not affect readers on
// another.
thread_local const InputState* t_currentState = nullptr;
}

void Input::SetCurrentState(const InputState* state) {
    t_currentState = state;
}

const InputState& Input::State() {
    // Lets callers read input with no state set: they find nothing held and no touches.
    static const InputState c_noInput;
    return t_currentState ? *t_currentState : c_noInput;
}

TouchPhase ReportedPhase(bool began, bool canceled, bool ended, const Vector2& delta) {
    if (began) return TouchPhase::Began;
    if (canceled) return TouchPhase::Canceled;
    if (ended) return TouchPhase::Ended;
    return delta != Vector2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
}

}  // namespace engine
