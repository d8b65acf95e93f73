#include "bonuses/heal_bonus_effect.h"

#include "fx/haptic_manager.h"
#include "vehicles/car.h"
#include "vehicles/car_damages.h"

void HealBonusEffect::Execute() {
    BonusEffect::Execute();
    if (m_car) {
        if (CarDamages* damages = m_car->GetDamages()) damages->RepairDamage(m_quantity);
        if (m_car->IsPlayer()) {
            if (auto* haptics = Vosk::FX::HapticManager::Instance()) haptics->HapticMediumImpact();
        }
    }
    Complete();
}
