#pragma once
// Runs the tweens of a World in its tween stage (after routines, before LateUpdate).
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/world_system.h"
#include "engine/tween/easing.h"
#include "engine/tween/tween.h"

namespace engine {

struct TweenState {
    const void* Key = nullptr;         // target identity for Kill (the Object or the Transform)
    std::shared_ptr<LifeToken> Life;   // the target's life; null: lives until done
    std::function<void()> Capture;     // reads the start value when the tween starts
    std::function<void(float)> Apply;  // applies the eased factor (0 start .. 1 end, may overshoot)
    std::function<void()> Complete;
    std::function<void(float)> Updated;
    float Duration = 0;
    float Delay = 0;
    float Elapsed = 0;
    Ease Curve = Ease::OutQuad;
    bool Unscaled = false;
    int Loops = 1;
    LoopType Loop = LoopType::Restart;
    int LoopsDone = 0;
    bool Started = false;
    bool Alive = true;

    bool TargetAlive() const { return !Life || Life->Alive; }
};

class TweenSystem : public WorldSystem {
public:
    explicit TweenSystem(World& world) : WorldSystem(world) {}

    void OnTweenStage() override;
    // Advances every tween by explicit times (the tween stage passes the frame's scaled and real times).
    void Advance(float scaledDelta, float unscaledDelta);

    TweenHandle Add(std::shared_ptr<TweenState> state);
    int Kill(const void* key, bool complete);
    bool IsTweening(const void* key) const;
    void KillAll();
    size_t ActiveCount() const;

    // Ends a tween now: end value, completion callback.
    static void Finish(TweenState& state);

private:
    void Step(TweenState& state, float dt);

    std::vector<std::shared_ptr<TweenState>> m_tweens;
};

}  // namespace engine
