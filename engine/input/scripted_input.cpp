/*
 * Plays back a timed list of input actions as if a person were producing them. The builder methods
 * queue actions through Add, which keeps them sorted, and Poll advances the clock, gathers the
 * actions that are due and passes each to Apply or puts it off. MustWait decides which are put
 * off, so that a press and its release, or a release and the next press, never fall into the same
 * poll. Keys, pointer and gamepad are written straight to the state, while touches are edited in a
 * local list and stored at the end of the poll.
 */
#include "engine/input/scripted_input.h"

#include "engine/input/input_state.h"

#include <algorithm>

namespace engine {
namespace {

// Moments are sums of float frame times: allow for their rounding when comparing with a scripted moment.
constexpr double c_dueSlack = 1e-6;

}  // namespace

ScriptedInput& ScriptedInput::Add(Action action) {
    // The sequence number settles ties, so actions with equal moments run in the order they were
    // added.
    action.Seq = m_seq++;
    auto later = [](const Action& a, const Action& b) { return a.At != b.At ? a.At < b.At : a.Seq < b.Seq; };
    // The search starts at m_next, leaving the actions already taken untouched. An action added
    // with a moment that has passed lands among the remaining ones and is picked up by the next
    // poll.
    auto it = std::upper_bound(m_actions.begin() + static_cast<std::ptrdiff_t>(m_next), m_actions.end(),
                               action, later);
    m_actions.insert(it, action);
    return *this;
}

ScriptedInput& ScriptedInput::PointerDown(double at, const Vector2& position, int finger) {
    return Add({.At = at, .What = Kind::PointerDown, .Finger = finger, .Position = position});
}
ScriptedInput& ScriptedInput::PointerMove(double at, const Vector2& position, int finger) {
    return Add({.At = at, .What = Kind::PointerMove, .Finger = finger, .Position = position});
}
ScriptedInput& ScriptedInput::PointerUp(double at, const Vector2& position, int finger) {
    return Add({.At = at, .What = Kind::PointerUp, .Finger = finger, .Position = position});
}

ScriptedInput& ScriptedInput::Drag(double at, const Vector2& from, const Vector2& to, double duration,
                                   int steps, int finger) {
    // At least one step keeps the division below valid and guarantees a move that reaches the end
    // point.
    steps = std::max(1, steps);
    PointerDown(at, from, finger);
    for (int i = 1; i <= steps; ++i) {
        // A drag at 1.0 from x 0 to x 100 over 0.2 s in 4 steps moves to 25 at 1.05, 50 at 1.1, 75
        // at 1.15 and 100 at 1.2. The last move and the release share a moment, and the move runs
        // first because it was added first.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        PointerMove(at + duration * t, from + (to - from) * t, finger);
    }
    return PointerUp(at + duration, to, finger);
}

ScriptedInput& ScriptedInput::Tap(double at, const Vector2& position, double hold, int finger) {
    PointerDown(at, position, finger);
    // A negative hold counts as zero. Press and release then share a moment, and MustWait moves
    // the release to the following poll.
    return PointerUp(at + std::max(0.0, hold), position, finger);
}

ScriptedInput& ScriptedInput::KeyDown(double at, Key key) {
    return Add({.At = at, .What = Kind::KeyDown, .KeyCode = key});
}
ScriptedInput& ScriptedInput::KeyUp(double at, Key key) {
    return Add({.At = at, .What = Kind::KeyUp, .KeyCode = key});
}
ScriptedInput& ScriptedInput::KeyPress(double at, Key key, double hold) {
    KeyDown(at, key);
    return KeyUp(at + std::max(0.0, hold), key);
}

ScriptedInput& ScriptedInput::GamepadAxis(double at, engine::GamepadAxis axis, float value) {
    return Add({.At = at,
                .What = Kind::Axis,
                .Index = static_cast<int>(axis),
                .Value = std::clamp(value, -1.0f, 1.0f)});
}
ScriptedInput& ScriptedInput::GamepadButton(double at, engine::GamepadButton button, bool held) {
    return Add({.At = at, .What = Kind::Button, .Index = static_cast<int>(button), .Flag = held});
}
ScriptedInput& ScriptedInput::GamepadConnected(double at, bool connected) {
    return Add({.At = at, .What = Kind::Connected, .Flag = connected});
}
ScriptedInput& ScriptedInput::Scroll(double at, float delta) {
    return Add({.At = at, .What = Kind::Scroll, .Value = delta});
}

// Two taps of one finger that all fall due in one poll are spread over four: down, up, down, up.
// The first release waits because the finger was pressed in this poll, and the second tap queues
// behind it. In the next poll that release is applied, and the second press waits in turn because
// the finger was just released.
bool ScriptedInput::MustWait(const Action& action) const {
    const bool pointer = action.What == Kind::PointerDown || action.What == Kind::PointerMove ||
                         action.What == Kind::PointerUp;
    const bool key = action.What == Kind::KeyDown || action.What == Kind::KeyUp;
    // Once one action of a finger or key waits, the later ones of this poll wait behind it, in order.
    for (const Action& waiting : m_waiting) {
        // The range test relies on the three pointer kinds being adjacent in Kind, from
        // PointerDown to PointerUp.
        if (pointer && waiting.What >= Kind::PointerDown && waiting.What <= Kind::PointerUp &&
            waiting.Finger == action.Finger)
            return true;
        if (key && (waiting.What == Kind::KeyDown || waiting.What == Kind::KeyUp) &&
            waiting.KeyCode == action.KeyCode)
            return true;
    }
    auto contains = [](const auto& list, const auto& value) {
        return std::find(list.begin(), list.end(), value) != list.end();
    };
    switch (action.What) {
        case Kind::PointerUp:
            return contains(m_fingersPressedThisPoll, action.Finger);
        case Kind::PointerDown:
            return contains(m_fingersReleasedThisPoll, action.Finger);
        case Kind::KeyUp:
            return contains(m_keysPressedThisPoll, action.KeyCode);
        case Kind::KeyDown:
            return contains(m_keysReleasedThisPoll, action.KeyCode);
        // Moves, gamepad actions and scrolling have no opposite to collide with. A move waits only
        // behind an earlier waiting action of its own finger.
        default:
            return false;
    }
}

void ScriptedInput::Apply(const Action& action, InputState& state, std::vector<Touch>& touches) {
    // Ended and canceled touches do not match, so a finger counts as pressed only while its touch
    // is live.
    auto touch = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) {
        return t.FingerId == action.Finger && t.Phase != TouchPhase::Ended && t.Phase != TouchPhase::Canceled;
    });
    const bool pressed = touch != touches.end();
    switch (action.What) {
        case Kind::PointerDown:
            if (pressed) {
                // Already down: a second press only moves it.
                touch->DeltaPosition += action.Position - touch->Position;
                touch->Position = action.Position;
            } else {
                touches.push_back({action.Finger, action.Position, Vector2(0.0f), TouchPhase::Began});
                // Recorded only for a real press. A repeated press of a finger already down does
                // not hold back its release.
                m_fingersPressedThisPoll.push_back(action.Finger);
            }
            // Finger 0 also acts as the primary pointer; other fingers change only the touch list.
            if (action.Finger == 0) state.SetPointer(action.Position, true);
            break;
        case Kind::PointerMove:
            if (pressed) {
                // Deltas add up over the poll: moves from 10 to 14 and then to 20 give 4 + 6 = 10.
                touch->DeltaPosition += action.Position - touch->Position;
                touch->Position = action.Position;
                // A touch that started in this poll keeps Began, otherwise readers would miss its
                // start.
                if (touch->Phase != TouchPhase::Began) touch->Phase = TouchPhase::Moved;
            }
            // With finger 0 up, a move still shifts the pointer but leaves it unpressed, like a
            // hovering mouse.
            if (action.Finger == 0) state.SetPointer(action.Position, pressed);
            break;
        case Kind::PointerUp:
            if (pressed) {
                touch->DeltaPosition += action.Position - touch->Position;
                touch->Position = action.Position;
                touch->Phase = TouchPhase::Ended;
                m_fingersReleasedThisPoll.push_back(action.Finger);
            }
            if (action.Finger == 0) state.SetPointer(action.Position, false);
            break;
        case Kind::KeyDown:
            // The old level has to be read before SetKey overwrites it. Only a real change is
            // recorded, so pressing a held key again does not delay its release.
            if (!state.GetKey(action.KeyCode)) m_keysPressedThisPoll.push_back(action.KeyCode);
            state.SetKey(action.KeyCode, true);
            break;
        case Kind::KeyUp:
            if (state.GetKey(action.KeyCode)) m_keysReleasedThisPoll.push_back(action.KeyCode);
            state.SetKey(action.KeyCode, false);
            break;
        case Kind::Axis:
            // Using an axis or a button implies a connected gamepad, so a script need not connect
            // one first.
            state.SetGamepadConnected(true);
            state.SetGamepadAxis(static_cast<engine::GamepadAxis>(action.Index), action.Value);
            break;
        case Kind::Button:
            state.SetGamepadConnected(true);
            state.SetGamepadButton(static_cast<engine::GamepadButton>(action.Index), action.Flag);
            break;
        case Kind::Connected:
            state.SetGamepadConnected(action.Flag);
            break;
        case Kind::Scroll:
            // Several scroll actions in one poll add up. The sum starts from zero each frame only
            // if BeginFrame has cleared the state beforehand.
            state.SetScrollDelta(state.ScrollDelta() + action.Value);
            break;
    }
}

void ScriptedInput::Poll(InputState& state, float unscaledDeltaTime) {
    if (m_clock == Clock::Frames) {
        // On the frame clock the first poll is moment 0, the second is 1, and so on. An action at
        // 2.5 therefore runs on the fourth poll, at moment 3.
        m_now = static_cast<double>(m_polls);
    } else {
        // The current frame's time is included before actions are compared. Negative frame times
        // count as zero, so the clock cannot run backwards.
        m_seconds += std::max(0.0f, unscaledDeltaTime);
        m_now = m_seconds;
    }
    ++m_polls;
    // These lists describe a single poll. Left uncleared, they would keep an action waiting
    // forever.
    m_fingersPressedThisPoll.clear();
    m_keysPressedThisPoll.clear();
    m_fingersReleasedThisPoll.clear();
    m_keysReleasedThisPoll.clear();
    // Starting from the state's touches keeps fingers down between polls. BeginFrame is expected
    // to have removed finished touches and zeroed the deltas, since Apply adds to them.
    std::vector<Touch> touches = state.Touches();

    // Releases held back by the previous poll come first: their moments are the oldest.
    std::vector<Action> due = std::move(m_waiting);
    // A moved-from vector has no guaranteed content, and MustWait reads this one during the loop
    // below, so it is emptied explicitly.
    m_waiting.clear();
    // With the slack, a clock at 0.2999995 already runs an action set for 0.3 instead of leaving
    // it for another frame.
    while (m_next < m_actions.size() && m_actions[m_next].At <= m_now + c_dueSlack)
        due.push_back(m_actions[m_next++]);
    // Actions are handled strictly in order, because MustWait depends on what was applied or put
    // off earlier in this same loop.
    for (const Action& action : due) {
        if (MustWait(action))
            m_waiting.push_back(action);
        else
            Apply(action, state, touches);
    }
    state.SetTouches(std::move(touches));
}

}  // namespace engine
