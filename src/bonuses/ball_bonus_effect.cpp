/*
 * Gives the car a wrecking ball copied from a pool template and takes it away when the timer fires
 * or Complete is called earlier.
 */
#include "bonuses/ball_bonus_effect.h"

#include "bonuses/wrecking_ball.h"
#include "core/pool/pool.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "vehicles/car.h"
#include "vehicles/car_sound_engine.h"

void BallBonusEffect::Execute() {
    BonusEffect::Execute();
    auto* pool = Vosk::Tools::Pool::Pool::Instance();
    Vosk::Tools::Pool::Poolable* ballTemplate = pool ? pool->GetTemplate(WreckingBall::c_poolId) : nullptr;
    if (ballTemplate && m_car) {
        engine::GameObject* copy = engine::Instantiate(*ballTemplate->GetGameObject());
        copy->SetActive(true);
        m_ball.Reset(copy->GetComponent<WreckingBall>());
        if (m_ball)
            m_ball->Init(m_car);
        else
            engine::Log::Warning("[BallBonusEffect] The \"wrecking_ball\" template has no WreckingBall");
    }
    if (m_car) {
        if (CarSoundEngine* sound = m_car->GetSoundEngine()) sound->PlayChains();
    }
    // Scheduled even when no ball could be made, so the effect still runs its time and ends.
    Invoke(c_completeInvoke, m_duration, [this] { Complete(); });
}

void BallBonusEffect::Complete() {
    // A second call does nothing, and cancelling the timer keeps an early end from being followed
    // by a late one.
    if (IsCompleted()) return;
    CancelInvoke(c_completeInvoke);
    if (WreckingBall* ball = m_ball.Get()) ball->DisconnectAndDestroy();
    BonusEffect::Complete();
}
