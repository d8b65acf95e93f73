#pragma once
// The HUD's picture of the player's car: six zone images ("Background/FrontL" ... "Background/BackR")
// coloured by each zone's condition, refreshed whenever the damage model reports a change.
#include <array>

#include "engine/base/color.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/ref.h"

class CarDamages;

class DamageState : public engine::ComponentOf<DamageState> {
public:
    // Zone names in refresh order.
    static constexpr std::array<const char*, 6> c_zones = {"FrontL",  "FrontR", "MiddleL",
                                                           "MiddleR", "BackL",  "BackR"};

    // Condition 0.65 and above.
    engine::Color m_green;
    // 0.25 up to 0.65.
    engine::Color m_orange;
    // 0 up to 0.25.
    engine::Color m_red;

    DamageState() = default;
    DamageState(const DamageState& other);

    // Follows `damages` (replacing the model followed before) and refreshes at once.
    void Init(CarDamages* damages);
    // Colours the six zones from the followed model; nothing without one.
    void Refresh();
    // Colour for a zone condition (1 intact): green, orange, red, or opaque black below 0.
    engine::Color ZoneColor(float condition) const;

    CarDamages* GetDamages() const { return m_damages.Get(); }

    void OnDisable() override;

private:
    engine::Ref<CarDamages> m_damages;
    engine::EventSubscription<> m_subscription;
};
