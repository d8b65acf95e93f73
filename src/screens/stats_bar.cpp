/*
 * Draws one stat's level bar and sells its next level. SetValues colours the segments and
 * refreshes the upgrade group, which also stores the price in m_upgradeCost. A click compares the
 * coins with that stored price, pays, upgrades the stat chosen by the object's name and raises
 * OnLevelUpgraded. The bar does not redraw itself after a purchase: SetValues has to be called
 * again with the new level.
 */
#include "screens/stats_bar.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/inventory_manager.h"
#include "game/progression_manager.h"
#include "ui/ui_manager.h"

namespace {
constexpr const char* c_coin = "coin";

engine::GameObject* Child(const engine::Transform* root, const std::string& path) {
    if (!root) return nullptr;
    engine::Transform* child = root->Find(path);
    return child ? child->GetGameObject() : nullptr;
}

bool StartsWith(const std::string& text, const char* prefix) {
    // Searching backwards from position 0 can match at the start alone, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}
}  // namespace

void StatsBar::Awake() {
    m_upgradeButton.Reset(Child(GetTransform(), "ButtonUpgrade"));
    if (engine::GameObject* button = Child(GetTransform(), "ButtonUpgrade/Button")) {
        if (auto* b = button->GetComponent<engine::Button>())
            b->OnClick.Add([this] { OnUpgradeButtonClicked(); });
    }
}

void StatsBar::SetValues(const std::string& carId, int baseLevel, int playerLevel) {
    // Stored first, because RefreshUpgradeGroup reads it to look up ownership.
    m_carId = carId;
    for (int i = 1; i <= c_segments; ++i) {
        engine::GameObject* segment = Child(GetTransform(), "Bar/b" + std::to_string(i));
        auto* image = segment ? segment->GetComponent<engine::Image>() : nullptr;
        if (!image) continue;
        // Base level 2 and player level 4 give b1 and b2 the base colour, b3 and b4 the upgraded
        // one, and b5 the off colour.
        image->SetColor(i <= baseLevel ? m_colorBase : i <= playerLevel ? m_colorUpgraded : m_colorOff);
    }
    RefreshUpgradeGroup(playerLevel);
}

void StatsBar::RefreshUpgradeGroup(int playerLevel) {
    auto* inventory = Vosk::Inventory::InventoryManager::Instance();
    auto* progression = ProgressionManager::Instance();
    const bool owned =
        inventory && inventory->GetItemState(m_carId) != Vosk::Inventory::InventoryItemState::NONE;
    // The price is that of the level after the current one: at level 3 it asks for level 4. It is
    // set before the group check, so UpgradeCost() is right even without an upgrade group.
    m_upgradeCost = progression ? progression->GetUpgradeCost(playerLevel + 1) : 0;
    engine::GameObject* group = m_upgradeButton.Get();
    if (!group) return;
    const engine::Transform* root = group->GetTransform();
    if (engine::GameObject* label = Child(root, "Button/Label")) {
        if (auto* text = label->GetComponent<engine::Text>())
            text->SetText(m_upgradeCost > 0 ? std::to_string(m_upgradeCost) + " <sprite=2>"
                                            : std::string("FREE"));
    }
    // At level 5 the button and "+1" give way to the max label; levels 0 to 4 show the reverse.
    if (engine::GameObject* max = Child(root, "LabelMaxState")) max->SetActive(playerLevel > 4);
    if (engine::GameObject* plus = Child(root, "+1")) plus->SetActive(playerLevel < 5);
    if (engine::GameObject* button = Child(root, "Button")) {
        button->SetActive(playerLevel < 5);
        if (auto* b = button->GetComponent<engine::Button>())
            // Lit whatever the coins: a tap without enough of them says so (see OnUpgradeButtonClicked).
            b->SetInteractable(owned);
    }
    group->SetActive(owned);
}

void StatsBar::OnUpgradeButtonClicked() {
    auto* inventory = Vosk::Inventory::InventoryManager::Instance();
    auto* progression = ProgressionManager::Instance();
    if (!inventory || !progression) return;
    const int coins = inventory->GetCurrency(c_coin);
    if (coins < m_upgradeCost) {
        if (auto* views = Vosk::UI::UIManager::Instance())
            views->OpenViewAdditive("message", std::string("Not enough money"));
        return;
    }
    const std::string& name = GetGameObject()->GetName();
    // Checked before paying, so an object whose name matches no stat costs the player nothing.
    if (!StartsWith(name, "Speed") && !StartsWith(name, "Steer") && !StartsWith(name, "Strength")) return;
    // Cannot go below zero, as a balance under the price has already returned above.
    inventory->SetCurrency(c_coin, coins - m_upgradeCost);
    if (StartsWith(name, "Speed"))
        progression->UpgradeSpeed(m_carId);
    else if (StartsWith(name, "Steer"))
        progression->UpgradeSteer(m_carId);
    else
        progression->UpgradeStrength(m_carId);
    OnLevelUpgraded.Invoke();
}
