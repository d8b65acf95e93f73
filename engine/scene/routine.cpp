/*
 * Links nested coroutines through one shared RoutineState whose Current is the innermost routine
 * to resume. Awaiting a child moves Current down and starts it, the child's end moves it back up,
 * and a timed wait records what to wait for.
 */
#include "engine/scene/routine.h"

#include "engine/scene/routine_state.h"
#include "engine/scene/world.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& promise = h.promise();
    if (promise.Continuation) {
        if (promise.State) promise.State->Current = promise.Continuation;
        // Returning the handle resumes the parent by symmetric transfer, so a chain of awaits does
        // not deepen the stack.
        return promise.Continuation;
    }
    // Only a routine that nobody awaits gets here, so its end finishes the whole chain.
    if (promise.State) promise.State->Done = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
    promise_type& child = m_handle.promise();
    child.Continuation = awaiting;
    // Set before the child runs, because its own waits and its end write to this state.
    child.State = awaiting.promise().State;
    if (child.State) child.State->Current = m_handle;
    return m_handle;
}

void RoutineAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
    RoutineState* state = h.promise().State;
    if (!state) return;
    const TimeState& time = World::Current()->GetTime();
    state->Current = h;
    state->Wait = Wait;
    state->SuspendFrame = time.FrameCount;
    if (Wait == RoutineWait::GameTime)
        state->Until = time.GameTime + Seconds;
    else if (Wait == RoutineWait::RealTime)
        state->Until = time.UnscaledTime + Seconds;
}

}  // namespace engine
