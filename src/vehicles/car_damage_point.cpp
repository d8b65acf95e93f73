/*
 * Keeps one zone's condition within 0 to 1 and raises its ruin and break events on the way down,
 * each guarded by a mark that Reset clears.
 */
#include "vehicles/car_damage_point.h"

#include <algorithm>

#include "engine/scene/game_object.h"

const std::string& CarDamagePoint::ZoneName() const {
    return GetGameObject()->GetName();
}

void CarDamagePoint::AddDamage(float amount, bool isPlayer) {
    const float old = m_condition;
    m_condition = std::clamp(old - amount, 0.0f, 1.0f);
    // Done before the marks are tested, so no break event fires: 0.3 hit by 0.5 ends at 0.1, while
    // a zone at 0.25 breaks.
    if (isPlayer && old > c_ruinedCondition && m_condition <= 0.0f) m_condition = c_playerProtectedCondition;
    if (m_condition <= c_ruinedCondition && !m_wasRuined) {
        m_wasRuined = true;
        OnPartRuined.Invoke(this);
    }
    if (m_condition <= 0.0f && !m_wasBroken) {
        m_wasBroken = true;
        OnPartBroken.Invoke(this);
    }
}

void CarDamagePoint::RepairDamage(float amount) {
    m_condition = std::clamp(m_condition + amount, 0.0f, 1.0f);
}

void CarDamagePoint::Reset() {
    m_condition = 1.0f;
    m_wasRuined = false;
    m_wasBroken = false;
}
