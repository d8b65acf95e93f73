#pragma once
// Timed sequences as C++20 coroutines. A function returning Routine may co_await:
//   NextFrame()                 resume in the next frame's routine stage
//   WaitForSeconds(s)           resume once s seconds of game time have passed (held by time scale 0)
//   WaitForSecondsRealtime(s)   resume once s seconds of unscaled time have passed
//   EndOfFrame()                resume at the end of the current frame
//   another Routine             run it to completion, then continue
// Started with Component::StartRoutine, a routine runs at once up to its first wait.
#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

enum class RoutineWait { None, NextFrame, GameTime, RealTime, EndOfFrame };

struct RoutineState;  // scheduler bookkeeping of one started routine

class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> Continuation;  // the routine awaiting this one, if any
        RoutineState* State = nullptr;         // shared by a routine and the ones it awaits

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

    Handle Release() { return std::exchange(m_handle, {}); }
    bool Valid() const { return static_cast<bool>(m_handle); }

    // Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
    void await_resume() noexcept {}

private:
    Handle m_handle;
};

struct RoutineAwaiter {
    RoutineWait Wait;
    float Seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
    void await_resume() noexcept {}
};

inline RoutineAwaiter NextFrame() {
    return {RoutineWait::NextFrame, 0.0f};
}
inline RoutineAwaiter WaitForSeconds(float seconds) {
    return {RoutineWait::GameTime, seconds};
}
inline RoutineAwaiter WaitForSecondsRealtime(float seconds) {
    return {RoutineWait::RealTime, seconds};
}
inline RoutineAwaiter EndOfFrame() {
    return {RoutineWait::EndOfFrame, 0.0f};
}

// Identifies a started routine; 0 is none.
using RoutineHandle = unsigned long long;

}  // namespace engine
