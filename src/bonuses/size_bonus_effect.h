#pragma once
// The size crate: the car grows to m_scale (and shows its speed trail) for m_duration seconds.
#include "bonuses/bonus_effect.h"

class SizeBonusEffect : public engine::ComponentOf<SizeBonusEffect, BonusEffect> {
public:
    float m_duration = 15.0f;  // seconds of game time
    float m_scale = 2.0f;

    void Execute() override;
    // Back to scale 1 with the trail off.
    void Complete() override;

    static constexpr const char* c_completeInvoke = "Complete";
};
