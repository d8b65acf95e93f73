#pragma once
// One authored condition of a breakable body piece: met when the watched damage zone's condition is at
// or below TargetCondition.
#include <string>

class CarDamagePoint;

struct BreakingPartCondition {
    // Name of the watched zone ("FrontL", ...). A copied car finds its own zone by this name.
    std::string DamagePointName;
    // The watched zone; resolved from DamagePointName below the car when not set.
    CarDamagePoint* DamagePoint = nullptr;
    float TargetCondition = 0.5f;

    // True when the zone's condition <= TargetCondition; false without a zone.
    bool IsMet() const;
};
