/*
 * Applies an instant repair, with a sound and, for the player, a haptic pulse, then completes
 * within Execute, so the effect never stays active on the car.
 */
#include "bonuses/heal_bonus_effect.h"

#include "fx/haptic_manager.h"
#include "vehicles/car.h"
#include "vehicles/car_damages.h"
#include "vehicles/car_sound_engine.h"

void HealBonusEffect::Execute() {
    BonusEffect::Execute();
    if (m_car) {
        if (CarSoundEngine* sound = m_car->GetSoundEngine()) sound->PlayRepair();
        if (CarDamages* damages = m_car->GetDamages()) damages->RepairDamage(m_quantity);
        if (m_car->IsPlayer()) {
            if (auto* haptics = Vosk::FX::HapticManager::Instance()) haptics->HapticMediumImpact();
        }
    }
    // Runs without a car too, so the component is still removed.
    Complete();
}
