#pragma once
// The repair crate: adds m_quantity to the condition of every damage zone of the car and ends at once.
#include "bonuses/bonus_effect.h"

class HealBonusEffect : public engine::ComponentOf<HealBonusEffect, BonusEffect> {
public:
    // Condition added to every zone (conditions run from 0, broken, to 1, intact).
    float m_quantity = 0.3f;

    void Execute() override;
};
