#pragma once
// One damage zone of a car ("FrontL", "FrontR", "MiddleL", "MiddleR", "BackL", "BackR"), a node below the
// car's contact-points holder; the node's name identifies the zone. Its condition runs from 1 (intact)
// to 0 (broken); at 0.25 or below the zone is ruined.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/event.h"

class CarDamagePoint : public engine::ComponentOf<CarDamagePoint> {
public:
    static constexpr float c_ruinedCondition = 0.25f;
    // Condition a healthy zone of the player's car is left at by a hit that would break it.
    static constexpr float c_playerProtectedCondition = 0.1f;

    // Raised once when the condition first falls to 0.25 or below (cleared only by Reset).
    engine::Event<CarDamagePoint*> OnPartRuined;
    // Raised once when the condition first falls to 0 (cleared only by Reset).
    engine::Event<CarDamagePoint*> OnPartBroken;

    float Condition() const { return m_condition; }
    bool Broken() const { return m_condition <= 0.0f; }
    bool Ruined() const { return m_condition <= c_ruinedCondition; }
    bool WasRuined() const { return m_wasRuined; }
    bool WasBroken() const { return m_wasBroken; }
    // The zone's name (its node's name).
    const std::string& ZoneName() const;

    // Lowers the condition by `amount` (clamped to 0..1). A zone of the player's car above 0.25 is
    // never broken by one hit: it is left ruined at 0.1. Raises the ruin, then the break event, each once.
    void AddDamage(float amount, bool isPlayer);
    // Raises the condition (clamped to 0..1); the ruined and broken marks stay.
    void RepairDamage(float amount);
    // Intact, both marks cleared.
    void Reset();

private:
    float m_condition = 1.0f;
    bool m_wasRuined = false;
    bool m_wasBroken = false;
};
