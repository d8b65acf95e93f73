#pragma once
// Scheduler bookkeeping of one started routine (private to the World and the awaiters).
#include <coroutine>
#include <memory>

#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace engine {

class Component;

struct RoutineState {
    RoutineHandle Id = 0;
    Component* Owner = nullptr;
    std::shared_ptr<LifeToken> OwnerLife;
    Routine::Handle Root;
    std::coroutine_handle<> Current;  // the innermost routine to resume
    RoutineWait Wait = RoutineWait::None;
    double Until = 0.0;
    long long SuspendFrame = 0;
    bool Running = false;
    bool StopRequested = false;
    bool Done = false;
};

}  // namespace engine
