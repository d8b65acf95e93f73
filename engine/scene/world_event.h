#pragma once
// A static-style event that belongs to the current World: `Car::OnCarKilled` reads like one event for the
// whole game, but each world keeps its own in a Local object (`Owner`), so raising it while one world is
// current never reaches the handlers of another. Subscriptions (EventSubscription) bind to the event of
// the world that is current when they are made.
#include "engine/base/log.h"
#include "engine/scene/event.h"
#include "engine/scene/world.h"

namespace engine {

template <auto Member>
class WorldEvent;

template <typename Owner, typename... Args, Event<Args...> Owner::*Member>
class WorldEvent<Member> {
public:
    using Handler = typename Event<Args...>::Handler;

    // The current world's event. With no world current: an event with no handlers that nothing raises.
    Event<Args...>& Get() const {
        if (World* world = World::Current()) return world->Local<Owner>().*Member;
        Log::Error("[Event] No world is current: the handler is not kept");
        thread_local Event<Args...> nowhere;
        nowhere.Clear();
        return nowhere;
    }
    operator Event<Args...>&() const { return Get(); }

    EventToken Add(Handler handler) const { return Get().Add(std::move(handler)); }
    void Remove(EventToken token) const {
        if (World* world = World::Current()) (world->Local<Owner>().*Member).Remove(token);
    }
    bool HasSubscribers() const {
        World* world = World::Current();
        return world && (world->Local<Owner>().*Member).HasSubscribers();
    }
    void Invoke(Args... args) const {
        if (World* world = World::Current()) (world->Local<Owner>().*Member).Invoke(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }
};

}  // namespace engine
