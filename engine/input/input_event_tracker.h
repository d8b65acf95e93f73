#pragma once
// Turns a platform's input events (key changes, pointer downs, moves and ups) into the per-frame input
// state, the same way for every platform: a key pressed and released between two polls still shows as
// held on one poll; touches are reported in the order they began, each with the lowest finger id free
// when it began (so the mouse, pressed first, is touch 0); a touch that began and ended between two polls
// shows Began on one poll and Ended on the next, and a finished touch is forgotten once reported.
#include <array>
#include <vector>

#include "engine/base/math.h"
#include "engine/input/input_state.h"

namespace engine {

class InputEventTracker {
public:
    // `pointer` tells the platform's pointers apart (a finger's id, or the mouse's own value).
    void SetKey(Key key, bool down);
    void PointerDown(long long pointer, const Vector2& position);
    void PointerMove(long long pointer, const Vector2& position);
    void PointerUp(long long pointer, const Vector2& position, bool canceled);
    // Focus is gone: every touch is canceled and every key released (a fresh press still shows once).
    void CancelAll();

    // Writes the keys, the touches and the pointer into `state`; with no touch the pointer is
    // `mousePosition`, not pressed.
    void Poll(InputState& state, const Vector2& mousePosition);

private:
    struct KeyTrack {
        bool Held = false;
        bool PressedSincePoll = false;
        bool ReleasePending = false;  // pressed and released between two polls: release on the next one
    };
    struct TouchTrack {
        long long Pointer = 0;
        int FingerId = 0;
        Vector2 Position{0.0f};
        Vector2 Reported{0.0f};  // position at the last poll
        bool Began = true;       // not yet reported
        bool Ended = false;
        bool Canceled = false;
    };

    TouchTrack* FindLive(long long pointer);
    int FreeFingerId() const;

    std::array<KeyTrack, static_cast<size_t>(Key::Count)> m_keys{};
    std::vector<TouchTrack> m_touches;
};

}  // namespace engine
