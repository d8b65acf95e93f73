/*
 * Reads the linked damage zone afresh on each call, caching nothing.
 */
#include "vehicles/breaking_part_condition.h"

#include "vehicles/car_damage_point.h"

bool BreakingPartCondition::IsMet() const {
    return DamagePoint && DamagePoint->Condition() <= TargetCondition;
}
