#include "bonuses/size_bonus_effect.h"

#include "fx/haptic_manager.h"
#include "vehicles/car.h"
#include "vehicles/car_sound_engine.h"

namespace {
// A change of size is felt by the player (a medium impact), on growing and on shrinking back.
void ScaleCar(Car* car, float scale) {
    car->SetScale(scale);
    if (car->IsPlayer()) {
        if (auto* haptics = Vosk::FX::HapticManager::Instance()) haptics->HapticMediumImpact();
    }
}
}  // namespace

void SizeBonusEffect::Execute() {
    BonusEffect::Execute();
    if (m_car) {
        ScaleCar(m_car, m_scale);
        m_car->SetTrailEnabled(true);
        if (CarSoundEngine* sound = m_car->GetSoundEngine()) sound->PlaySizeUp();
    }
    Invoke(c_completeInvoke, m_duration, [this] { Complete(); });
}

void SizeBonusEffect::Complete() {
    if (IsCompleted()) return;
    CancelInvoke(c_completeInvoke);
    if (m_car) {
        ScaleCar(m_car, 1.0f);
        m_car->SetTrailEnabled(false);
    }
    BonusEffect::Complete();
}
