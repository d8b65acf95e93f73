#include "bonuses/bonus_effect.h"

#include "engine/scene/world.h"
#include "vehicles/car.h"

void BonusEffect::Execute() {
    m_car = GetComponent<Car>();
    m_executed = true;
    WatchCar();
}

void BonusEffect::WatchCar() {
    if (!m_car) return;
    m_carWasPlaying = m_car->IsPlaying();
    // Explode and Kill mark the car dead before raising the event, so the dead car is found here.
    m_deathWatch = engine::EventSubscription<const std::string&, const engine::Color&, bool>(
        Car::OnCarKilled, [this](const std::string&, const engine::Color&, bool) {
            if (m_car && !m_car->Alive()) Complete();
        });
}

void BonusEffect::Complete() {
    if (m_completed) return;
    m_completed = true;
    m_deathWatch.Reset();
    SelfDestroy();
}

void BonusEffect::SelfDestroy() {
    engine::Destroy(this);
}

void BonusEffect::Update() {
    if (!m_executed || m_completed || !m_car) return;
    // EndGame (the match is over for this car) ends the effect as well.
    const bool playing = m_car->IsPlaying();
    if (m_carWasPlaying && !playing) {
        Complete();
        return;
    }
    m_carWasPlaying = playing;
}

void BonusEffect::OnDestroy() {
    m_deathWatch.Reset();
}

BonusEffect* BonusEffect::ActiveOn(const Car* car) {
    if (!car) return nullptr;
    for (BonusEffect* effect : car->GetGameObject()->GetComponents<BonusEffect>()) {
        if (!effect->IsCompleted()) return effect;
    }
    return nullptr;
}
