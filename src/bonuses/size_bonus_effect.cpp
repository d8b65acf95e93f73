#include "bonuses/size_bonus_effect.h"

#include "vehicles/car.h"

void SizeBonusEffect::Execute() {
    BonusEffect::Execute();
    if (m_car) {
        m_car->SetScale(m_scale);
        m_car->SetTrailEnabled(true);
    }
    Invoke(c_completeInvoke, m_duration, [this] { Complete(); });
}

void SizeBonusEffect::Complete() {
    if (IsCompleted()) return;
    CancelInvoke(c_completeInvoke);
    if (m_car) {
        m_car->SetScale(1.0f);
        m_car->SetTrailEnabled(false);
    }
    BonusEffect::Complete();
}
