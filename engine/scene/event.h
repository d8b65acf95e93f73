#pragma once
// Multicast event: handlers run synchronously in subscription order. Adding or removing handlers while
// the event is being raised is safe: a handler added during a raise is not called by that raise, and a
// handler removed during a raise is not called afterwards. A handler may even destroy the event's owner.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using EventToken = unsigned long long;

template <typename... Args>
class EventSubscription;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    // A copy starts with no handlers: subscribers belong to the original.
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    // Adds a handler and returns the token that removes it.
    EventToken Add(Handler handler) {
        EventToken token = ++m_state->NextToken;
        m_state->Handlers.push_back(Entry{token, std::move(handler), true});
        return token;
    }
    void Remove(EventToken token) { m_state->Remove(token); }
    void Clear() {
        for (auto& entry : m_state->Handlers)
            entry.Alive = false;
        m_state->CompactUnlessRaising();
    }
    bool HasSubscribers() const {
        for (const auto& entry : m_state->Handlers) {
            if (entry.Alive) return true;
        }
        return false;
    }
    void Invoke(Args... args) {
        // The handler list and the raise count live in shared state that this raise keeps alive, so a
        // handler may destroy the object that owns the event.
        std::shared_ptr<State> state = m_state;
        const size_t count = state->Handlers.size();
        ++state->Raising;
        for (size_t i = 0; i < count && i < state->Handlers.size(); ++i) {
            if (!state->Handlers[i].Alive) continue;
            Handler handler = state->Handlers[i].Callback;  // copy: the vector may grow while it runs
            handler(args...);
        }
        --state->Raising;
        state->CompactUnlessRaising();
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    friend class EventSubscription<Args...>;
    struct Entry {
        EventToken Token;
        Handler Callback;
        bool Alive;
    };
    struct State {
        std::vector<Entry> Handlers;
        EventToken NextToken = 0;
        int Raising = 0;
        void Remove(EventToken token) {
            for (auto& entry : Handlers) {
                if (entry.Token == token) entry.Alive = false;
            }
            CompactUnlessRaising();
        }
        void CompactUnlessRaising() {
            if (Raising != 0) return;
            Handlers.erase(
                std::remove_if(Handlers.begin(), Handlers.end(), [](const Entry& e) { return !e.Alive; }),
                Handlers.end());
        }
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Removes its handler from an event when it goes out of scope (or on Reset). It may outlive the event:
// it then removes nothing.
template <typename... Args>
class EventSubscription {
public:
    EventSubscription() = default;
    EventSubscription(Event<Args...>& event, typename Event<Args...>::Handler handler)
        : m_token(event.Add(std::move(handler))), m_state(event.m_state) {}
    // A copy (as in a cloned component) is an empty subscription.
    EventSubscription(const EventSubscription&) {}
    EventSubscription& operator=(const EventSubscription&) {
        Reset();
        return *this;
    }
    EventSubscription(EventSubscription&& other) noexcept { *this = std::move(other); }
    EventSubscription& operator=(EventSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            m_token = other.m_token;
            m_state = std::move(other.m_state);
            other.m_state.reset();
        }
        return *this;
    }
    ~EventSubscription() { Reset(); }
    void Reset() {
        if (auto state = m_state.lock()) state->Remove(m_token);
        m_state.reset();
    }
    // True while subscribed to an event that still exists.
    bool Active() const { return !m_state.expired(); }

private:
    EventToken m_token = 0;
    std::weak_ptr<typename Event<Args...>::State> m_state;
};

}  // namespace engine
