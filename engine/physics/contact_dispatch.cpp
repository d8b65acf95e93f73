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

void GatherTouchingPairs(PhysicsWorldState& state, std::vector<TouchingPair>& out) {
    // `out` keeps its elements (and their point buffers) from step to step; `used` counts this step's.
    size_t used = 0;
    state.TouchIndex.clear();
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
            // Ids are creation counts, far below 2^32.
            const uint64_t key = (a->GetPhysicsId() << 32) | (b->GetPhysicsId() & 0xFFFFFFFFu);
            auto [slot, inserted] = state.TouchIndex.try_emplace(key, used);
            if (inserted) {
                if (used == out.size()) out.emplace_back();
                TouchingPair& pair = out[used++];
                pair.IdA = a->GetPhysicsId();
                pair.IdB = b->GetPhysicsId();
                pair.A = a;
                pair.B = b;
                pair.Trigger = a->IsTrigger() || b->IsTrigger();
                pair.Points.clear();
                pair.ImpulseOnA = Vector3(0.0f);
            }
            TouchingPair& pair = out[slot->second];
            // Bullet's normal points from body 1 toward body 0; the impulse pushes body 0 along it.
            const Vector3 normalOnB = FromBt(pt.m_normalWorldOnB);
            ContactPoint cp;
            cp.Separation = pt.getDistance();
            cp.ThisCollider = a;
            cp.OtherCollider = b;
            if (zeroIsA) {
                cp.Point = FromBt(pt.getPositionWorldOnB());
                cp.Normal = normalOnB;
                pair.ImpulseOnA += normalOnB * pt.getAppliedImpulse();
            } else {
                cp.Point = FromBt(pt.getPositionWorldOnA());
                cp.Normal = -normalOnB;
                pair.ImpulseOnA -= normalOnB * pt.getAppliedImpulse();
            }
            pair.Points.push_back(cp);
        }
    }
    out.resize(used);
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

void ContactTracker::RefreshSide(Side& side, Collider* collider) {
    if (side.Self.Get() != collider || side.Body.Get() != collider->GetAttachedRigidbody())
        side = MakeSide(collider);
}

void ContactTracker::Dispatch(std::vector<TouchingPair>& pairs) {
    std::sort(pairs.begin(), pairs.end(), [](const TouchingPair& x, const TouchingPair& y) {
        return x.IdA != y.IdA ? x.IdA < y.IdA : x.IdB < y.IdB;
    });
    m_next.clear();
    m_next.reserve(pairs.size());  // events point into it: no reallocation below
    m_events.clear();
    auto before = [](uint64_t a1, uint64_t b1, uint64_t a2, uint64_t b2) {
        return a1 != a2 ? a1 < a2 : b1 < b2;
    };
    size_t prev = 0;
    for (const TouchingPair& pair : pairs) {
        while (prev < m_previous.size() &&
               before(m_previous[prev].IdA, m_previous[prev].IdB, pair.IdA, pair.IdB)) {
            m_events.push_back({Kind::Exit, &m_previous[prev], nullptr});
            ++prev;
        }
        if (prev < m_previous.size() && m_previous[prev].IdA == pair.IdA &&
            m_previous[prev].IdB == pair.IdB) {
            Record& old = m_previous[prev++];
            if (old.Trigger == pair.Trigger) {
                // Still touching: the record goes on, its sides looked up again only if they changed.
                Record& record = m_next.emplace_back(std::move(old));
                RefreshSide(record.A, pair.A);
                RefreshSide(record.B, pair.B);
                m_events.push_back({Kind::Stay, &record, &pair});
                continue;
            }
            m_events.push_back({Kind::Exit, &old, nullptr});  // changed between trigger and solid
        }
        Record& record = m_next.emplace_back();
        record.IdA = pair.IdA;
        record.IdB = pair.IdB;
        record.Trigger = pair.Trigger;
        record.A = MakeSide(pair.A);
        record.B = MakeSide(pair.B);
        m_events.push_back({Kind::Enter, &record, &pair});
    }
    for (; prev < m_previous.size(); ++prev)
        m_events.push_back({Kind::Exit, &m_previous[prev], nullptr});

    for (const Event& event : m_events)
        Raise(event);
    m_events.clear();
    std::swap(m_previous, m_next);
    m_next.clear();
}

void ContactTracker::Raise(const Event& event) {
    const Record& r = *event.Pair;
    if (event.Type != Kind::Exit && (!r.A.Self || !r.B.Self)) return;  // gone since the step
    if (r.Trigger) {
        if (event.Type == Kind::Stay) return;
        RaiseTrigger(event.Type, r.A, r.B);
        RaiseTrigger(event.Type, r.B, r.A);
        return;
    }
    const Vector3 velocityA = r.A.Body ? r.A.Body->m_velocityBeforeStep : Vector3(0.0f);
    const Vector3 velocityB = r.B.Body ? r.B.Body->m_velocityBeforeStep : Vector3(0.0f);
    const Vector3 impulseOnA = event.Touch ? event.Touch->ImpulseOnA : Vector3(0.0f);

    // The receivers of A are told first; then the same contact seen from B: points on A's surface,
    // normals reversed. A callback may destroy either side, so each is looked up again. The collision is
    // only built for a side with a component that may read it: most contacts (a car's sphere rolling on
    // the floor) have none.
    const uint8_t hook = HookOf(event.Type);
    for (int side = 0; side < 2; ++side) {
        const Side& self = side == 0 ? r.A : r.B;
        const Side& other = side == 0 ? r.B : r.A;
        if (event.Type != Kind::Exit && (!self.Self || !other.Self)) return;
        if (!HasReceiver(self.Target.Get(), hook)) continue;
        Collision& c = m_collision;
        c.Collider = other.Self.Get();
        c.Rigidbody = other.Body.Get();
        c.GameObject = other.Own.Get();
        c.RelativeVelocity = side == 0 ? velocityB - velocityA : velocityA - velocityB;
        c.Impulse = side == 0 ? impulseOnA : -impulseOnA;
        c.Contacts.clear();
        if (event.Touch) {
            for (ContactPoint cp : event.Touch->Points) {
                if (side == 1) {
                    cp.Point += cp.Normal * cp.Separation;
                    cp.Normal = -cp.Normal;
                }
                cp.ThisCollider = self.Self.Get();
                cp.OtherCollider = other.Self.Get();
                c.Contacts.push_back(cp);
            }
        }
        RaiseCollision(event.Type, self, c);
    }
}

uint8_t ContactTracker::HookOf(Kind type) {
    switch (type) {
        case Kind::Enter:
            return Component::c_defaultCollisionEnter;
        case Kind::Stay:
            return Component::c_defaultCollisionStay;
        case Kind::Exit:
            break;
    }
    return Component::c_defaultCollisionExit;
}

bool ContactTracker::HasReceiver(const GameObject* target, uint8_t hook) {
    if (!target || !target->ActiveInHierarchy()) return false;
    for (const auto& c : target->Components()) {
        if (!(c->m_defaultHooks & hook)) return true;
    }
    return false;
}

template <typename Fn>
void ContactTracker::ForEachReceiver(GameObject* target, uint8_t hook, Fn&& fn) {
    if (!target || !target->ActiveInHierarchy()) return;
    // Snapshot: a callback may add or destroy components. Raising is not re-entrant, so one scratch
    // list serves every call. A component whose class left this hook to the empty default (which has
    // marked itself) would do nothing: it is passed by.
    m_receivers.clear();
    for (const auto& c : target->Components()) {
        if (!(c->m_defaultHooks & hook)) m_receivers.emplace_back(c.get());
    }
    for (size_t i = 0; i < m_receivers.size(); ++i) {
        if (Component* live = m_receivers[i].Get()) fn(live);
    }
    m_receivers.clear();
}

void ContactTracker::RaiseCollision(Kind type, const Side& self, const Collision& collision) {
    ForEachReceiver(self.Target.Get(), HookOf(type), [&](Component* c) {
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
    GameObject* own = self.Own.Get();
    GameObject* target = self.Target.Get();
    for (GameObject* receiver : {own, target != own ? target : nullptr}) {
        ForEachReceiver(receiver, 0, [&](Component* c) {
            if (type == Kind::Enter)
                c->OnTriggerEnter(other.Self.Get());
            else
                c->OnTriggerExit(other.Self.Get());
        });
    }
}

}  // namespace engine
