#pragma once
// The wrecking-ball crate: for m_duration seconds the car drags a heavy ball on a spring chain that hits
// every other car it touches. The ball is a fresh copy of the pool's "wrecking_ball" template (not a
// pooled copy); when the effect ends the chain is dropped and the ball shrinks away 3 s later.
#include "bonuses/bonus_effect.h"
#include "engine/scene/ref.h"

class WreckingBall;

class BallBonusEffect : public engine::ComponentOf<BallBonusEffect, BonusEffect> {
public:
    float m_duration = 25.0f;  // seconds of game time

    static constexpr const char* c_completeInvoke = "Complete";

    void Execute() override;
    // Disconnects the ball (when it still exists) and ends the effect.
    void Complete() override;

    WreckingBall* GetBall() const { return m_ball.Get(); }

private:
    engine::Ref<WreckingBall> m_ball;
};
