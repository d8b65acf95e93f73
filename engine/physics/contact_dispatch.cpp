#include "engine/physics/contact_dispatch.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace engine {
namespace {

// Points closer than this (units) count as touching, like a contact offset: a body resting on the
// floor hovers around zero separation and must not flicker between enter and exit.
constexpr float c_contactOffset = 0.01f;

Collider* PartOf(const PhysicsObject* obj, int index) {
    if (obj->Kind != PhysicsObjectKind::Body) return obj->Single;
    if (obj->Parts.empty()) return nullptr;
    if (index >= 0 && index < static_cast<int>(obj->Parts.size())) return obj->Parts[index];
    return obj->Parts.front();
}

}  // namespace

void GatherTouchingPairs(const PhysicsWorldState& state, std::vector<TouchingPair>& out) {
    btDispatcher* dispatcher = state.World->getDispatcher();
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const auto* o0 = static_cast<const PhysicsObject*>(m->getBody0()->getUserPointer());
        const auto* o1 = static_cast<const PhysicsObject*>(m->getBody1()->getUserPointer());
        if (!o0 || !o1) continue;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > c_contactOffset) continue;
            Collider* c0 = PartOf(o0, pt.m_index0);
            Collider* c1 = PartOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool zeroIsA = c0->GetPhysicsId() < c1->GetPhysicsId();
            Collider* a = zeroIsA ? c0 : c1;
            Collider* b = zeroIsA ? c1 : c0;
            auto it = std::find_if(out.begin(), out.end(),
                                   [&](const TouchingPair& p) { return p.A == a && p.B == b; });
            if (it == out.end()) {
                TouchingPair pair;
                pair.IdA = a->GetPhysicsId();
                pair.IdB = b->GetPhysicsId();
                pair.A = a;
                pair.B = b;
                pair.Trigger = a->IsTrigger() || b->IsTrigger();
                out.push_back(std::move(pair));
                it = out.end() - 1;
            }
            // Bullet's normal points from body 1 toward body 0; the impulse pushes body 0 along it.
            const Vector3 normalOnB = FromBt(pt.m_normalWorldOnB);
            ContactPoint cp;
            cp.Separation = pt.getDistance();
            cp.ThisCollider = a;
            cp.OtherCollider = b;
            if (zeroIsA) {
                cp.Point = FromBt(pt.getPositionWorldOnB());
                cp.Normal = normalOnB;
                it->ImpulseOnA += normalOnB * pt.getAppliedImpulse();
            } else {
                cp.Point = FromBt(pt.getPositionWorldOnA());
                cp.Normal = -normalOnB;
                it->ImpulseOnA -= normalOnB * pt.getAppliedImpulse();
            }
            it->Points.push_back(cp);
        }
    }
}

ContactTracker::Side ContactTracker::MakeSide(Collider* collider) {
    Side side;
    side.Self.Reset(collider);
    Rigidbody* body = collider->GetAttachedRigidbody();
    side.Body.Reset(body);
    side.Own.Reset(collider->GetGameObject());
    side.Target.Reset(body ? body->GetGameObject() : collider->GetGameObject());
    return side;
}

void ContactTracker::Dispatch(std::vector<TouchingPair>& pairs) {
    std::sort(pairs.begin(), pairs.end(), [](const TouchingPair& x, const TouchingPair& y) {
        return x.IdA != y.IdA ? x.IdA < y.IdA : x.IdB < y.IdB;
    });
    std::vector<Event> events;
    std::map<std::pair<uint64_t, uint64_t>, Record> next;
    auto prev = m_previous.begin();
    auto exitPrevious = [&](const Record& record) {
        events.push_back({Kind::Exit, record, {}, Vector3(0.0f)});
    };
    for (TouchingPair& pair : pairs) {
        const std::pair<uint64_t, uint64_t> key(pair.IdA, pair.IdB);
        while (prev != m_previous.end() && prev->first < key) {
            exitPrevious(prev->second);
            ++prev;
        }
        Record record{MakeSide(pair.A), MakeSide(pair.B), pair.Trigger};
        Kind kind = Kind::Enter;
        if (prev != m_previous.end() && prev->first == key) {
            if (prev->second.Trigger == pair.Trigger)
                kind = Kind::Stay;
            else
                exitPrevious(prev->second);  // the pair changed between trigger and solid
            ++prev;
        }
        events.push_back({kind, record, std::move(pair.Points), pair.ImpulseOnA});
        next.emplace(key, std::move(record));
    }
    for (; prev != m_previous.end(); ++prev)
        exitPrevious(prev->second);
    m_previous = std::move(next);

    for (const Event& event : events)
        Raise(event);
}

void ContactTracker::Raise(const Event& event) {
    const Record& r = event.Pair;
    if (event.Type != Kind::Exit && (!r.A.Self || !r.B.Self)) return;  // gone since the step
    if (r.Trigger) {
        if (event.Type == Kind::Stay) return;
        RaiseTrigger(event.Type, r.A, r.B);
        RaiseTrigger(event.Type, r.B, r.A);
        return;
    }
    const Vector3 velocityA = r.A.Body ? r.A.Body->m_velocityBeforeStep : Vector3(0.0f);
    const Vector3 velocityB = r.B.Body ? r.B.Body->m_velocityBeforeStep : Vector3(0.0f);

    Collision forA;
    forA.Collider = r.B.Self.Get();
    forA.Rigidbody = r.B.Body.Get();
    forA.GameObject = r.B.Own.Get();
    forA.RelativeVelocity = velocityB - velocityA;
    forA.Impulse = event.ImpulseOnA;
    forA.Contacts = event.Points;
    for (ContactPoint& cp : forA.Contacts) {
        cp.ThisCollider = r.A.Self.Get();
        cp.OtherCollider = r.B.Self.Get();
    }
    RaiseCollision(event.Type, r.A, r.B, forA);

    Collision forB;
    forB.Collider = r.A.Self.Get();
    forB.Rigidbody = r.A.Body.Get();
    forB.GameObject = r.A.Own.Get();
    forB.RelativeVelocity = velocityA - velocityB;
    forB.Impulse = -event.ImpulseOnA;
    forB.Contacts = event.Points;
    for (ContactPoint& cp : forB.Contacts) {
        // The same contact seen from B: the point on A's surface, the normal reversed.
        cp.Point += cp.Normal * cp.Separation;
        cp.Normal = -cp.Normal;
        cp.ThisCollider = r.B.Self.Get();
        cp.OtherCollider = r.A.Self.Get();
    }
    RaiseCollision(event.Type, r.B, r.A, forB);
}

namespace {

template <typename Fn>
void ForEachComponent(GameObject* target, Fn&& fn) {
    if (!target || !target->ActiveInHierarchy()) return;
    // Snapshot: a callback may add or destroy components.
    std::vector<Ref<Component>> receivers;
    for (Component* c : target->GetComponents<Component>())
        receivers.emplace_back(c);
    for (const Ref<Component>& c : receivers) {
        if (Component* live = c.Get()) fn(live);
    }
}

}  // namespace

void ContactTracker::RaiseCollision(Kind type, const Side& self, const Side& /*other*/,
                                    const Collision& collision) {
    ForEachComponent(self.Target.Get(), [&](Component* c) {
        switch (type) {
            case Kind::Enter:
                c->OnCollisionEnter(collision);
                break;
            case Kind::Stay:
                c->OnCollisionStay(collision);
                break;
            case Kind::Exit:
                c->OnCollisionExit(collision);
                break;
        }
    });
}

void ContactTracker::RaiseTrigger(Kind type, const Side& self, const Side& other) {
    auto raise = [&](GameObject* target) {
        ForEachComponent(target, [&](Component* c) {
            if (type == Kind::Enter)
                c->OnTriggerEnter(other.Self.Get());
            else
                c->OnTriggerExit(other.Self.Get());
        });
    };
    GameObject* own = self.Own.Get();
    GameObject* target = self.Target.Get();
    raise(own);
    if (target != own) raise(target);
}

}  // namespace engine
