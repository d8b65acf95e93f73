/*
 * Creates tweens and controls them through handles. Most factories give Make a getter, a setter
 * and an end value; it packs them into a shared TweenState and queues that in the current world's
 * TweenSystem. The returned handle shares the same state, so chained settings act on a tween that
 * is already queued. A factory that fails returns an empty handle, on which the chained calls do
 * nothing, so callers need no check. Stopping or querying by target goes through the system, which
 * compares the key stored in the state.
 */
#include "engine/tween/tween.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// Gives null, after a warning, when there is no current world; the factories turn that into an
// empty handle.
TweenSystem* System() {
    World* world = World::Current();
    if (!world) {
        Log::Warning("[Tween] No world to run tweens in");
        return nullptr;
    }
    return &world->GetSystem<TweenSystem>();
}

// Unclamped, so Back curves overshoot.
template <typename T>
T LerpValue(const T& a, const T& b, float k) {
    // With a = 0 and b = 10, a factor of 1.1 gives 11.
    return a + (b - a) * k;
}
template <>
Color LerpValue(const Color& a, const Color& b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

// `key` is the address that Kill and IsTweening compare; `owner` supplies the lifetime. They
// differ for a Transform, whose key is the Transform itself while the lifetime comes from its game
// object. A null in either one gives a warning and an empty handle.
template <typename T, typename Get, typename Set>
TweenHandle Make(const void* key, const Object* owner, Get get, Set set, const T& to, float duration) {
    if (!key || !owner) {
        Log::Warning("[Tween] Tween asked on a missing target");
        return {};
    }
    TweenSystem* system = System();
    if (!system) return {};
    auto state = std::make_shared<TweenState>();
    // Shared by the two closures below: Capture writes the start value and Apply reads it on each
    // step. It holds the end value until Capture has run, so Capture must come before the first
    // Apply.
    auto from = std::make_shared<T>(to);
    state->Key = key;
    state->Life = owner->Life();
    // Zero, negative, infinite and NaN durations become 0, which the system treats as "finish on
    // the first step after the delay".
    state->Duration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
    state->Capture = [from, get] { *from = get(); };
    // The setters hold raw target pointers, so the system must check that the target is alive
    // before it calls Apply.
    state->Apply = [from, to, set](float k) { set(LerpValue(*from, to, k)); };
    return system->Add(std::move(state));
}

// A null Transform gives a null owner, which Make reports, so the factories can pass their
// argument on unchecked.
const Object* OwnerOf(const Transform* t) {
    return t ? t->GetGameObject() : nullptr;
}

}  // namespace

// --- handle ---

TweenHandle& TweenHandle::SetEase(Ease ease) {
    // Not limited to tweens that have yet to start: a change in mid-run takes effect at the next
    // step and can make the value jump.
    if (m_state) m_state->Curve = ease;
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Ignored once the tween has started, because the start value has been read by then. Negative,
    // infinite and NaN delays become 0.
    if (m_state && !m_state->Started) m_state->Delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
    return *this;
}
TweenHandle& TweenHandle::SetUpdate(bool unscaledTime) {
    if (m_state) m_state->Unscaled = unscaledTime;
    return *this;
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (m_state) {
        // Any negative count means endless and is stored as -1; 0 is raised to 1, so a tween plays
        // at least once.
        m_state->Loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        m_state->Loop = type;
    }
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (m_state) m_state->Complete = std::move(callback);
    return *this;
}
TweenHandle& TweenHandle::OnUpdate(std::function<void(float)> callback) {
    if (m_state) m_state->Updated = std::move(callback);
    return *this;
}
bool TweenHandle::IsActive() const {
    // A tween still waiting out its delay counts as active.
    return m_state && m_state->Alive && m_state->TargetAlive();
}
void TweenHandle::Kill(bool complete) {
    if (!m_state) return;
    if (complete) {
        // Both branches work on the state alone and need no world. The system's list keeps the
        // dead entry until its next Advance removes it.
        TweenSystem::Finish(*m_state);
    } else {
        m_state->Alive = false;
    }
}
float TweenHandle::Duration() const {
    return m_state ? m_state->Duration : 0.0f;
}

// --- factories ---

TweenHandle Tween::Scale(Transform* t, const Vector3& to, float duration) {
    return Make<Vector3>(
        t, OwnerOf(t), [t] { return t->GetLocalScale(); }, [t](const Vector3& v) { t->SetLocalScale(v); }, to,
        duration);
}
TweenHandle Tween::Scale(Transform* t, float to, float duration) {
    return Scale(t, Vector3(to), duration);
}
TweenHandle Tween::Move(Transform* t, const Vector3& to, float duration) {
    return Make<Vector3>(
        t, OwnerOf(t), [t] { return t->GetPosition(); }, [t](const Vector3& v) { t->SetPosition(v); }, to,
        duration);
}
TweenHandle Tween::LocalMove(Transform* t, const Vector3& to, float duration) {
    return Make<Vector3>(
        t, OwnerOf(t), [t] { return t->GetLocalPosition(); },
        [t](const Vector3& v) { t->SetLocalPosition(v); }, to, duration);
}
namespace {
// Tweens one component of the local position. The setter reads the whole position again on each
// step and replaces only its own axis, so an X and a Y tween can run on the same Transform without
// undoing each other.
TweenHandle LocalAxis(Transform* t, int axis, float to, float duration) {
    return Make<float>(
        t, OwnerOf(t), [t, axis] { return t->GetLocalPosition()[axis]; },
        [t, axis](float v) {
            Vector3 p = t->GetLocalPosition();
            p[axis] = v;
            t->SetLocalPosition(p);
        },
        to, duration);
}
// The same read, change and write for an anchored position. The cast to Object matters: the key is
// kept as an untyped pointer, and Kill takes a const Object*, so both sides must use the address
// of the Object base to match.
TweenHandle AnchorAxis(RectTransform* r, int axis, float to, float duration) {
    return Make<float>(
        static_cast<const Object*>(r), r, [r, axis] { return r->GetAnchoredPosition()[axis]; },
        [r, axis](float v) {
            Vector2 p = r->GetAnchoredPosition();
            p[axis] = v;
            r->SetAnchoredPosition(p);
        },
        to, duration);
}
}  // namespace
TweenHandle Tween::LocalMoveX(Transform* t, float to, float duration) {
    // Axis numbers index the vector: 0 is x, 1 is y, 2 is z.
    return LocalAxis(t, 0, to, duration);
}
TweenHandle Tween::LocalMoveY(Transform* t, float to, float duration) {
    return LocalAxis(t, 1, to, duration);
}
TweenHandle Tween::LocalMoveZ(Transform* t, float to, float duration) {
    return LocalAxis(t, 2, to, duration);
}
TweenHandle Tween::AnchorPos(RectTransform* r, const Vector2& to, float duration) {
    return Make<Vector2>(
        static_cast<const Object*>(r), r, [r] { return r->GetAnchoredPosition(); },
        [r](const Vector2& v) { r->SetAnchoredPosition(v); }, to, duration);
}
TweenHandle Tween::AnchorPosX(RectTransform* r, float to, float duration) {
    return AnchorAxis(r, 0, to, duration);
}
TweenHandle Tween::AnchorPosY(RectTransform* r, float to, float duration) {
    return AnchorAxis(r, 1, to, duration);
}
TweenHandle Tween::Fade(Graphic* g, float to, float duration) {
    return Make<float>(
        static_cast<const Object*>(g), g, [g] { return g->GetAlpha(); }, [g](float a) { g->SetAlpha(a); }, to,
        duration);
}
// Alpha is a plain field here, so the setter limits it itself; an overshooting curve that yields
// 1.1 stores 1.
TweenHandle Tween::Fade(CanvasGroup* c, float to, float duration) {
    return Make<float>(
        static_cast<const Object*>(c), c, [c] { return c->Alpha; },
        [c](float a) { c->Alpha = Math::Clamp01(a); }, to, duration);
}
TweenHandle Tween::ColorTo(Graphic* g, const Color& to, float duration) {
    return Make<Color>(
        static_cast<const Object*>(g), g, [g] { return g->GetColor(); },
        [g](const Color& c) { g->SetColor(c); }, to, duration);
}
TweenHandle Tween::FillAmount(Image* i, float to, float duration) {
    return Make<float>(
        static_cast<const Object*>(i), i, [i] { return i->GetFillAmount(); },
        [i](float v) { i->SetFillAmount(v); }, to, duration);
}

// Builds its state without Make because the start value is given, so there is no Capture step.
// Without an owner the key is null and no lookup by target can find the tween; keep the handle to
// stop it on its own.
TweenHandle Tween::Float(float from, float to, float duration, std::function<void(float)> setter,
                         const Object* owner) {
    if (!setter) {
        Log::Warning("[Tween] Float tween without a setter");
        return {};
    }
    TweenSystem* system = System();
    if (!system) return {};
    auto state = std::make_shared<TweenState>();
    state->Key = owner;
    state->Life = owner ? owner->Life() : nullptr;
    state->Duration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
    // Unclamped as well: from 0 to 100, a factor of 1.1 passes 110 to the setter.
    state->Apply = [from, to, set = std::move(setter)](float k) { set(from + (to - from) * k); };
    return system->Add(std::move(state));
}

// Uses FindSystem and accepts null, so with no world or no tween system there is nothing to stop
// and the count is 0.
int Tween::Kill(const Object* target, bool complete) {
    World* world = World::Current();
    TweenSystem* system = world ? world->FindSystem<TweenSystem>() : nullptr;
    return system ? system->Kill(target, complete) : 0;
}
// Separate overload because Transform tweens are keyed by the Transform's own address; pass the
// Transform, not its game object, to reach them.
int Tween::Kill(const Transform* target, bool complete) {
    World* world = World::Current();
    TweenSystem* system = world ? world->FindSystem<TweenSystem>() : nullptr;
    return system ? system->Kill(target, complete) : 0;
}
// Also true while a matching tween waits out its delay.
bool Tween::IsTweening(const Object* target) {
    World* world = World::Current();
    TweenSystem* system = world ? world->FindSystem<TweenSystem>() : nullptr;
    return system && system->IsTweening(target);
}
bool Tween::IsTweening(const Transform* target) {
    World* world = World::Current();
    TweenSystem* system = world ? world->FindSystem<TweenSystem>() : nullptr;
    return system && system->IsTweening(target);
}

}  // namespace engine
