/*
 * Collects key and pointer events between polls and turns them into one consistent input state per
 * frame. The event methods only update the records in m_keys and m_touches; Poll reports those
 * records and then moves them on. Short presses and touches survive because their end is kept as a
 * flag until their start has been reported.
 */
#include "engine/input/input_event_tracker.h"

#include <algorithm>

namespace engine {

void InputEventTracker::SetKey(Key key, bool down) {
    const size_t i = static_cast<size_t>(key);
    if (key == Key::Unknown || i >= m_keys.size()) return;
    KeyTrack& t = m_keys[i];
    if (down) {
        // A repeated down event for a key already held is not a new press, so it does not delay
        // the release that follows.
        if (!t.Held) t.PressedSincePoll = true;
        t.Held = true;
        // A press that follows a release before the poll cancels the pending release, and the key
        // stays held.
        t.ReleasePending = false;
    } else if (t.PressedSincePoll) {
        t.ReleasePending = true;  // keep the press visible for one frame
    } else {
        t.Held = false;
    }
}

InputEventTracker::TouchTrack* InputEventTracker::FindLive(long long pointer) {
    for (TouchTrack& t : m_touches) {
        // Finished touches stay in the list until they are reported, so they are skipped here and
        // the same pointer can start a new touch meanwhile.
        if (t.Pointer == pointer && !t.Ended && !t.Canceled) return &t;
    }
    return nullptr;
}

int InputEventTracker::FreeFingerId() const {
    for (int id = 0;; ++id) {
        // Finished touches not yet reported still occupy their ids. With ids 0 and 2 in use, the
        // next touch gets 1.
        const bool used = std::any_of(m_touches.begin(), m_touches.end(),
                                      [id](const TouchTrack& t) { return t.FingerId == id; });
        if (!used) return id;
    }
}

void InputEventTracker::PointerDown(long long pointer, const Vector2& position) {
    if (FindLive(pointer)) return;
    TouchTrack t;
    t.Pointer = pointer;
    t.FingerId = FreeFingerId();
    t.Position = t.Reported = position;
    m_touches.push_back(t);
}

void InputEventTracker::PointerMove(long long pointer, const Vector2& position) {
    if (TouchTrack* t = FindLive(pointer)) t->Position = position;
}

void InputEventTracker::PointerUp(long long pointer, const Vector2& position, bool canceled) {
    if (TouchTrack* t = FindLive(pointer)) {
        t->Position = position;
        (canceled ? t->Canceled : t->Ended) = true;
    }
}

void InputEventTracker::CancelAll() {
    for (TouchTrack& t : m_touches) {
        // A touch that was already lifted keeps its normal end instead of turning into a cancel.
        if (!t.Ended) t.Canceled = true;
    }
    for (KeyTrack& k : m_keys) {
        if (k.PressedSincePoll)
            k.ReleasePending = true;
        else
            k.Held = false;
    }
}

void InputEventTracker::Poll(InputState& state, const Vector2& mousePosition) {
    // Starts at 1 because index 0 is Key::Unknown, which SetKey refuses.
    for (size_t i = 1; i < m_keys.size(); ++i) {
        KeyTrack& t = m_keys[i];
        // Report first, release after: a key pressed and released since the last poll is written
        // as held now and as released on the next poll.
        state.SetKey(static_cast<Key>(i), t.Held);
        t.PressedSincePoll = false;
        if (t.ReleasePending) {
            t.Held = false;
            t.ReleasePending = false;
        }
    }

    std::vector<Touch> touches;
    touches.reserve(m_touches.size());
    for (TouchTrack& t : m_touches) {
        Touch out;
        out.FingerId = t.FingerId;
        out.Position = t.Position;
        // A new touch has no earlier reported position, so movement before its first poll shows in
        // the position but not as a delta.
        out.DeltaPosition = t.Began ? Vector2(0.0f) : t.Position - t.Reported;
        out.Phase = ReportedPhase(t.Began, t.Canceled, t.Ended, out.DeltaPosition);
        t.Reported = t.Position;
        touches.push_back(out);
    }
    // Reported as finished (not as Began) this poll: forgotten.
    std::erase_if(m_touches, [](const TouchTrack& t) { return !t.Began && (t.Ended || t.Canceled); });
    // Must come after the erase. Clearing the flag earlier would drop a touch that began and ended
    // between two polls before its end was reported.
    for (TouchTrack& t : m_touches)
        t.Began = false;

    if (!touches.empty()) {
        // The oldest touch drives the pointer. On the poll that reports its end, the pointer is
        // released at the touch's last position.
        const Touch& first = touches.front();
        state.SetPointer(first.Position,
                         first.Phase != TouchPhase::Ended && first.Phase != TouchPhase::Canceled);
    } else {
        state.SetPointer(mousePosition, false);
    }
    state.SetTouches(std::move(touches));
}

}  // namespace engine
