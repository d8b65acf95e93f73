#pragma once
// The results screen's "watch again": the window sets Request (the round just finished is then played
// in the window and the results come back); headless and in the browser nobody does, and the button
// stays hidden. One per world (World::Local).
#include <functional>

struct WatchAgain {
    std::function<void()> Request;
    bool Available() const { return static_cast<bool>(Request); }
};
