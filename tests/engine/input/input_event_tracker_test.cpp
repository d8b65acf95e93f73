// The event-to-frame rules that the desktop and the browser input sources share.
#include "engine/input/input_event_tracker.h"

#include <gtest/gtest.h>

namespace {
using engine::InputEventTracker;
using engine::InputState;
using engine::Key;
using engine::TouchPhase;
using engine::Vector2;

// Keeps one InputState across polls, so that edges and phases can be told against the poll before.
struct Polled {
    InputState State;
    void From(InputEventTracker& tracker, Vector2 mouse = Vector2(0.0f)) {
        // One call is one frame: BeginFrame opens it and Poll then fills it, so the two can't be
        // swapped.
        State.BeginFrame();
        tracker.Poll(State, mouse);
    }
};

TEST(InputEventTrackerTest, AKeyPressedAndReleasedBetweenTwoPollsIsHeldForExactlyOnePoll) {
    InputEventTracker tracker;
    Polled p;
    tracker.SetKey(Key::Space, true);
    // Both edges arrive before a poll. The first poll shows the press and the release is held back
    // for the second, so a quick press is not lost.
    tracker.SetKey(Key::Space, false);
    p.From(tracker);
    EXPECT_TRUE(p.State.GetKey(Key::Space));
    EXPECT_TRUE(p.State.GetKeyDown(Key::Space));
    p.From(tracker);
    EXPECT_FALSE(p.State.GetKey(Key::Space));
    EXPECT_TRUE(p.State.GetKeyUp(Key::Space));
}

TEST(InputEventTrackerTest, ATapBetweenTwoPollsShowsBeganThenEndedThenIsForgotten) {
    InputEventTracker tracker;
    Polled p;
    tracker.PointerDown(7, Vector2(10.0f, 20.0f));
    // The release comes at x 12, not 10, and that last position must arrive with the Ended phase.
    tracker.PointerUp(7, Vector2(12.0f, 20.0f), false);
    p.From(tracker);
    ASSERT_EQ(p.State.TouchCount(), 1);
    EXPECT_EQ(p.State.GetTouch(0).Phase, TouchPhase::Began);
    p.From(tracker);
    ASSERT_EQ(p.State.TouchCount(), 1);
    EXPECT_EQ(p.State.GetTouch(0).Phase, TouchPhase::Ended);
    EXPECT_EQ(p.State.GetTouch(0).Position, Vector2(12.0f, 20.0f));
    p.From(tracker, Vector2(3.0f, 4.0f));
    EXPECT_EQ(p.State.TouchCount(), 0);
    EXPECT_EQ(p.State.MousePosition(), Vector2(3.0f, 4.0f));
}

TEST(InputEventTrackerTest, TouchesKeepTheirOrderAndAFreedFingerIdIsTakenByTheNextTouch) {
    InputEventTracker tracker;
    Polled p;
    // The ids -1 and 50 belong to the caller; the state shows finger ids handed out by the
    // tracker, here 0 and 1.
    tracker.PointerDown(-1, Vector2(1.0f));  // the mouse first: touch 0
    tracker.PointerDown(50, Vector2(2.0f));
    p.From(tracker);
    ASSERT_EQ(p.State.TouchCount(), 2);
    EXPECT_EQ(p.State.GetTouch(0).FingerId, 0);
    EXPECT_EQ(p.State.GetTouch(1).FingerId, 1);
    tracker.PointerMove(50, Vector2(5.0f));
    tracker.PointerUp(-1, Vector2(1.0f), true);
    p.From(tracker);
    EXPECT_EQ(p.State.GetTouch(0).Phase, TouchPhase::Canceled);
    EXPECT_EQ(p.State.GetTouch(1).Phase, TouchPhase::Moved);
    // The pointer went from 2 to 5 on both axes since the last poll.
    EXPECT_EQ(p.State.GetTouch(1).DeltaPosition, Vector2(3.0f));
    tracker.PointerDown(51, Vector2(9.0f));
    p.From(tracker);
    ASSERT_EQ(p.State.TouchCount(), 2);
    // The canceled touch has dropped out, so pointer 50 moves up to index 0 but keeps finger id 1.
    // Pointer 51 is added last and takes the freed id 0.
    EXPECT_EQ(p.State.GetTouch(0).FingerId, 1);
    EXPECT_EQ(p.State.GetTouch(0).Phase, TouchPhase::Stationary);
    EXPECT_EQ(p.State.GetTouch(1).FingerId, 0);
    EXPECT_EQ(p.State.GetTouch(1).Phase, TouchPhase::Began);
}

TEST(InputEventTrackerTest, LosingFocusCancelsTouchesAndReleasesKeysButAFreshPressStillShowsOnce) {
    InputEventTracker tracker;
    Polled p;
    tracker.SetKey(Key::LeftArrow, true);
    tracker.PointerDown(3, Vector2(1.0f));
    p.From(tracker);
    tracker.SetKey(Key::RightArrow, true);  // pressed just before focus went
    // LeftArrow has been seen by a poll and is released at once. RightArrow has not, so it is
    // still shown as held for one poll.
    tracker.CancelAll();
    p.From(tracker);
    EXPECT_FALSE(p.State.GetKey(Key::LeftArrow));
    EXPECT_TRUE(p.State.GetKey(Key::RightArrow));
    ASSERT_EQ(p.State.TouchCount(), 1);
    EXPECT_EQ(p.State.GetTouch(0).Phase, TouchPhase::Canceled);
    p.From(tracker);
    EXPECT_FALSE(p.State.GetKey(Key::RightArrow));
    EXPECT_EQ(p.State.TouchCount(), 0);
}
}  // namespace
