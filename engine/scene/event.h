#pragma once
// Multicast event: handlers run synchronously in subscription order. Adding or removing handlers while
// the event is being raised is safe: a handler added during a raise is not called by that raise, and a
// handler removed during a raise is not called afterwards.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

using EventToken = unsigned long long;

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
        EventToken token = ++m_nextToken;
        m_handlers->push_back(Entry{token, std::move(handler), true});
        return token;
    }
    void Remove(EventToken token) {
        for (auto& entry : *m_handlers) {
            if (entry.Token == token) entry.Alive = false;
        }
        if (m_raising == 0) Compact();
    }
    void Clear() {
        for (auto& entry : *m_handlers)
            entry.Alive = false;
        if (m_raising == 0) Compact();
    }
    bool HasSubscribers() const {
        for (const auto& entry : *m_handlers) {
            if (entry.Alive) return true;
        }
        return false;
    }
    void Invoke(Args... args) {
        // Keep the list alive even if the owner of the event is destroyed by a handler.
        std::shared_ptr<std::vector<Entry>> handlers = m_handlers;
        size_t count = handlers->size();
        ++m_raising;
        for (size_t i = 0; i < count && i < handlers->size(); ++i) {
            if (!(*handlers)[i].Alive) continue;
            Handler handler = (*handlers)[i].Callback;  // copy: the vector may grow while it runs
            handler(args...);
        }
        if (--m_raising == 0) Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct Entry {
        EventToken Token;
        Handler Callback;
        bool Alive;
    };
    void Compact() {
        auto& h = *m_handlers;
        h.erase(std::remove_if(h.begin(), h.end(), [](const Entry& e) { return !e.Alive; }), h.end());
    }
    std::shared_ptr<std::vector<Entry>> m_handlers = std::make_shared<std::vector<Entry>>();
    EventToken m_nextToken = 0;
    int m_raising = 0;
};

// Removes its handler from an event when it goes out of scope (or on Reset).
template <typename... Args>
class EventSubscription {
public:
    EventSubscription() = default;
    EventSubscription(Event<Args...>& event, typename Event<Args...>::Handler handler)
        : m_event(&event), m_token(event.Add(std::move(handler))) {}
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
            m_event = other.m_event;
            m_token = other.m_token;
            other.m_event = nullptr;
        }
        return *this;
    }
    ~EventSubscription() { Reset(); }
    void Reset() {
        if (m_event) m_event->Remove(m_token);
        m_event = nullptr;
    }
    bool Active() const { return m_event != nullptr; }

private:
    Event<Args...>* m_event = nullptr;
    EventToken m_token = 0;
};

}  // namespace engine
