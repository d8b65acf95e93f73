/*
 * Runs the queued tweens once per tween stage. Each step uses up the delay, reads the start value,
 * advances the time and applies the eased value; Finish is the common ending for tweens that run
 * out and those killed with completion. Callbacks may add or kill tweens in the middle of a pass,
 * so ending a tween only clears its Alive flag, and Advance removes dead entries after its loop.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/world.h"

namespace engine {

TweenHandle TweenSystem::Add(std::shared_ptr<TweenState> state) {
    // The list and the handle share one state, so settings chained after this call still reach the
    // tween.
    m_tweens.push_back(state);
    return TweenHandle(std::move(state));
}

void TweenSystem::OnTweenStage() {
    const TimeState& time = m_world.GetTime();
    Advance(time.DeltaTime, time.UnscaledDeltaTime);
}

void TweenSystem::Advance(float scaledDelta, float unscaledDelta) {
    // Tweens made by callbacks during this pass start with the next one.
    const size_t count = m_tweens.size();
    for (size_t i = 0; i < count && i < m_tweens.size(); ++i) {
        // The local copy keeps the state alive, and the reference valid, if a callback makes the
        // list grow and reallocate.
        std::shared_ptr<TweenState> state = m_tweens[i];
        Step(*state, state->Unscaled ? unscaledDelta : scaledDelta);
    }
    std::erase_if(m_tweens, [](const std::shared_ptr<TweenState>& s) { return !s->Alive; });
}

void TweenSystem::Step(TweenState& s, float dt) {
    if (!s.Alive) return;
    if (!s.TargetAlive()) {
        s.Alive = false;
        return;
    }
    // Negative and NaN deltas count as no time passed.
    if (!(dt > 0.0f)) dt = 0.0f;
    if (s.Delay > 0.0f) {
        s.Delay -= dt;
        if (s.Delay > 0.0f) return;
        // Time beyond the delay goes into the tween: 0.1 s of delay left and a 0.25 s step give
        // 0.15 s of movement.
        dt = -s.Delay;
        s.Delay = 0.0f;
    }
    if (!s.Started) {
        s.Started = true;
        if (s.Capture) s.Capture();
    }
    // Must come before the loop and the division below: a zero duration would never leave the
    // loop.
    if (s.Duration <= 0.0f) {
        Finish(s);
        return;
    }
    s.Elapsed += dt;
    // One long step may cover several plays: with duration 0.5 and 1.2 s elapsed, two plays are
    // counted and 0.2 s remains, a progress of 0.4.
    while (s.Elapsed >= s.Duration) {
        ++s.LoopsDone;
        if (s.Loops >= 0 && s.LoopsDone >= s.Loops) {
            Finish(s);
            return;
        }
        s.Elapsed -= s.Duration;
    }
    float progress = s.Elapsed / s.Duration;
    // Progress is reversed before easing, so the way back retraces the same curve.
    if (s.Loop == LoopType::Yoyo && s.LoopsDone % 2 == 1) progress = 1.0f - progress;
    const float eased = Easing::Evaluate(s.Curve, progress);
    if (s.Apply) s.Apply(eased);
    // Checked again because the setter may have killed the tween or destroyed its target.
    if (s.Updated && s.Alive && s.TargetAlive()) s.Updated(eased);
}

void TweenSystem::Finish(TweenState& s) {
    if (!s.Alive) return;
    // Cleared before any callback, so a Kill from inside one returns at once and completion cannot
    // run twice.
    s.Alive = false;
    if (!s.TargetAlive()) return;
    // A tween killed during its delay has not read its start value yet, and an even yoyo is about
    // to apply it.
    if (!s.Started) {
        s.Started = true;
        if (s.Capture) s.Capture();
    }
    // A yoyo with an even number of plays ends where it began.
    const bool backAtStart = s.Loop == LoopType::Yoyo && s.Loops > 0 && s.Loops % 2 == 0;
    const float eased = backAtStart ? 0.0f : 1.0f;
    if (s.Apply) s.Apply(eased);
    if (s.Updated) s.Updated(eased);
    if (s.Complete) s.Complete();
}

int TweenSystem::Kill(const void* key, bool complete) {
    if (!key) return 0;
    int killed = 0;
    // The count is fixed up front, so tweens that completion callbacks add are left running.
    const size_t count = m_tweens.size();
    for (size_t i = 0; i < count && i < m_tweens.size(); ++i) {
        std::shared_ptr<TweenState> state = m_tweens[i];
        if (state->Key != key || !state->Alive) continue;
        ++killed;
        if (complete) {
            Finish(*state);
        } else {
            state->Alive = false;
        }
    }
    return killed;
}

bool TweenSystem::IsTweening(const void* key) const {
    return key && std::any_of(m_tweens.begin(), m_tweens.end(), [key](const std::shared_ptr<TweenState>& s) {
               return s->Key == key && s->Alive && s->TargetAlive();
           });
}

// Does not look at targets, so a tween whose target is gone still counts until its next step.
size_t TweenSystem::ActiveCount() const {
    return static_cast<size_t>(std::count_if(m_tweens.begin(), m_tweens.end(),
                                             [](const std::shared_ptr<TweenState>& s) { return s->Alive; }));
}

}  // namespace engine

namespace engine {
// No end values are applied and no completion callbacks run.
void TweenSystem::KillAll() {
    // Marked, not erased: this may run from a callback in the middle of Advance.
    for (auto& s : m_tweens)
        s->Alive = false;
}
}  // namespace engine
