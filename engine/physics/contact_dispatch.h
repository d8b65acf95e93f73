#pragma once
// Turns the set of touching collider pairs of each step into enter/stay/exit (and trigger enter/exit)
// callbacks. Pairs are keyed and ordered by the colliders' physics ids, so the callbacks come in the
// same order on every run. All events of a step are gathered before the first one is raised, and each
// receiver is looked up again just before its call: a callback may destroy or disable objects, switch
// bodies to kinematic or add forces without disturbing the rest of the dispatch.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/physics_types.h"
#include "engine/scene/ref.h"

namespace engine {

class Collider;
class Component;
class Rigidbody;

// One pair of colliders touching after a step, seen from A (the smaller id).
struct TouchingPair {
    uint64_t IdA = 0;
    uint64_t IdB = 0;
    Collider* A = nullptr;
    Collider* B = nullptr;
    bool Trigger = false;
    std::vector<ContactPoint> Points;  // A's view: normals point from B toward A
    Vector3 ImpulseOnA{0.0f};
};

class ContactTracker {
public:
    // Raises the callbacks for this step's touching pairs against the previous step's, then keeps them.
    // `pairs` is sorted in place.
    void Dispatch(std::vector<TouchingPair>& pairs);
    // Number of pairs touching after the last dispatch.
    size_t TouchingCount() const { return m_previous.size(); }
    void Clear() { m_previous.clear(); }

private:
    struct Side {
        Ref<engine::Collider> Self;
        Ref<Rigidbody> Body;
        Ref<GameObject> Target;  // receives collision callbacks (the body's object, else the collider's)
        Ref<GameObject> Own;     // the collider's object (also receives trigger callbacks)
    };
    struct Record {
        uint64_t IdA = 0;
        uint64_t IdB = 0;
        Side A;
        Side B;
        bool Trigger = false;
    };
    enum class Kind { Enter, Stay, Exit };
    struct Event {
        Kind Type;
        const Record* Pair;
        const TouchingPair* Touch;  // null for exits
    };

    static Side MakeSide(Collider* collider);
    // Keeps the previous step's side when it still describes the collider (saves the lookups).
    static void RefreshSide(Side& side, Collider* collider);
    void Raise(const Event& event);
    void RaiseCollision(Kind type, const Side& self, const Collision& collision);
    void RaiseTrigger(Kind type, const Side& self, const Side& other);
    // The Component::m_defaultHooks bit of the collision callback for `type`.
    static uint8_t HookOf(Kind type);
    // Whether some component of `target` may act on that callback (an active object is needed).
    static bool HasReceiver(const GameObject* target, uint8_t hook);
    // Calls fn on each component of an active `target` whose class may act on the hook (0: every one).
    template <typename Fn>
    void ForEachReceiver(GameObject* target, uint8_t hook, Fn&& fn);

    std::vector<Record> m_previous;  // sorted by (IdA, IdB)
    // Scratch reused from step to step.
    std::vector<Record> m_next;
    std::vector<Event> m_events;
    Collision m_collision;
    std::vector<Ref<Component>> m_receivers;
};

}  // namespace engine
