#pragma once
// One upgradeable stat of the car shown in the garage: one segment per level "Bar/b1".."Bar/b5" coloured by
// base level, bought levels and the rest, and an upgrade group "ButtonUpgrade" with "Button" (its cost in
// "Button/Label"), "+1" and "LabelMaxState". The stat is the start of the object's name: "Speed",
// "Steer" or "Strength".
#include <string>

#include "engine/base/color.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/ref.h"

class StatsBar : public engine::ComponentOf<StatsBar> {
public:
    // One per level: stats go from 0 to 5.
    static constexpr int c_segments = 5;

    // Raised after a paid upgrade.
    engine::Event<> OnLevelUpgraded;

    engine::Color m_colorOff{0.30f, 0.30f, 0.36f, 1.0f};
    engine::Color m_colorBase{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color m_colorUpgraded{1.0f, 0.76f, 0.10f, 1.0f};

    void SetValues(const std::string& carId, int baseLevel, int playerLevel);
    // Pays the next level in coins and upgrades the stat; "Not enough money" when short.
    void OnUpgradeButtonClicked();

    int UpgradeCost() const { return m_upgradeCost; }
    const std::string& CarId() const { return m_carId; }

protected:
    void Awake() override;

private:
    void RefreshUpgradeGroup(int playerLevel);

    engine::Ref<engine::GameObject> m_upgradeButton;
    int m_upgradeCost = 0;
    std::string m_carId;
};
