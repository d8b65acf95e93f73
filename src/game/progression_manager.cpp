#include "game/progression_manager.h"

#include <algorithm>

#include "core/save_manager.h"
#include "core/utils/saturating.h"
#include "engine/base/log.h"
#include "engine/scene/time.h"
#include "game/inventory_manager.h"
#include "game/managers_match_context.h"

using Vosk::Core::SaveManager;
using Vosk::Inventory::InventoryItemState;
using Vosk::Inventory::InventoryManager;

namespace {

SaveManager* Store() {
    SaveManager* save = SaveManager::Instance();
    if (!save) engine::Log::Error("[ProgressionManager] No SaveManager in the scene");
    return save;
}

InventoryManager* Inventory() {
    InventoryManager* inventory = InventoryManager::Instance();
    if (!inventory) engine::Log::Error("[ProgressionManager] No InventoryManager in the scene");
    return inventory;
}

}  // namespace

void ProgressionManager::Awake() {
    SingletonMB::Awake();
    if (engine::World* world = GetWorld()) InstallManagersMatchContext(*world);
    if (!m_settingsSet && !m_settingsFile.empty()) m_settings = LoadGeneralSettings(m_settingsFile);
}

void ProgressionManager::SetSettings(GeneralSettings settings) {
    m_settings = std::move(settings);
    m_settingsSet = true;
}

const CarStats* ProgressionManager::FindCar(const std::string& id) const {
    InventoryManager* inventory = InventoryManager::Instance();
    if (!inventory) return nullptr;
    return dynamic_cast<const CarStats*>(inventory->GetItem(id).get());
}

std::string ProgressionManager::GetEquipedCar() {
    InventoryManager* inventory = Inventory();
    if (!inventory) return {};
    // Two rounds at most: the second one follows granting the default car.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto equipped = inventory->GetItems(c_carItemType, InventoryItemState::EQUIPPED);
        if (!equipped.empty()) return equipped.front()->Id;
        if (attempt == 0) BuildDefaultInventory();
    }
    engine::Log::Error("[ProgressionManager] No car is equipped and the default car " + m_defaultCar +
                       " cannot be equipped");
    return {};
}

void ProgressionManager::BuildDefaultInventory() {
    InventoryManager* inventory = Inventory();
    if (!inventory) return;
    if (inventory->GetItemState(m_defaultCar) == InventoryItemState::NONE) {
        inventory->BuyItem(m_defaultCar, true);
        WriteDefaultStats(m_defaultCar);
    }
    inventory->EquipItem(m_defaultCar);
}

bool ProgressionManager::OwnsCar(const std::string& id) {
    InventoryManager* inventory = Inventory();
    return inventory && inventory->GetItemState(id) != InventoryItemState::NONE;
}

bool ProgressionManager::EquipCar(const std::string& id) {
    if (!OwnsCar(id)) {
        engine::Log::Warning("Car " + id + " is not owned");
        return false;
    }
    Inventory()->EquipItem(id);
    return true;
}

int ProgressionManager::GetCarColor() {
    SaveManager* save = Store();
    return save ? save->GetInt(SaveManager::c_carColorKey, 0) : 0;
}

void ProgressionManager::SetCarColor(int colorIndex) {
    if (SaveManager* save = Store()) save->SetInt(SaveManager::c_carColorKey, colorIndex);
}

void ProgressionManager::WriteDefaultStats(const std::string& id) {
    SaveManager* save = Store();
    const CarStats* car = FindCar(id);
    if (!save) return;
    if (!car) {
        // Keys for an id that is not a car would only litter the store.
        engine::Log::Warning("[ProgressionManager] " + id + " is not a car of the inventory");
        return;
    }
    save->SetInt(SaveManager::c_speedPrefix + id, car->BaseSpeed);
    save->SetInt(SaveManager::c_steerPrefix + id, car->BaseSteer);
    save->SetInt(SaveManager::c_strengthPrefix + id, car->BaseStrength);
}

int ProgressionManager::GetStat(const char* prefix, const std::string& id, int CarStats::*base) {
    const std::string car = id.empty() ? GetEquipedCar() : id;
    SaveManager* save = Store();
    if (!save || car.empty()) return CarStats{}.*base;
    const std::string key = prefix + car;
    int level = save->GetInt(key, -1);
    if (level >= 0) return level;
    WriteDefaultStats(car);
    level = save->GetInt(key, -1);
    if (level >= 0) return level;
    // Not a car of the catalogue: a new car's level (the -1 left by the read counts as absent).
    return CarStats{}.*base;
}

int ProgressionManager::GetSpeed(const std::string& id) {
    return GetStat(SaveManager::c_speedPrefix, id, &CarStats::BaseSpeed);
}
int ProgressionManager::GetSteer(const std::string& id) {
    return GetStat(SaveManager::c_steerPrefix, id, &CarStats::BaseSteer);
}
int ProgressionManager::GetStrength(const std::string& id) {
    return GetStat(SaveManager::c_strengthPrefix, id, &CarStats::BaseStrength);
}

void ProgressionManager::Upgrade(const char* prefix, const std::string& carId, int CarStats::*base) {
    const std::string car = carId.empty() ? GetEquipedCar() : carId;
    const int level = std::min(GetStat(prefix, car, base) + 1, c_maxStatLevel);
    SaveManager* save = Store();
    if (!save || car.empty()) return;
    save->SetInt(prefix + car, level);
    save->ForceSave();
}

void ProgressionManager::UpgradeSpeed(const std::string& carId) {
    Upgrade(SaveManager::c_speedPrefix, carId, &CarStats::BaseSpeed);
}
void ProgressionManager::UpgradeSteer(const std::string& carId) {
    Upgrade(SaveManager::c_steerPrefix, carId, &CarStats::BaseSteer);
}
void ProgressionManager::UpgradeStrength(const std::string& carId) {
    Upgrade(SaveManager::c_strengthPrefix, carId, &CarStats::BaseStrength);
}

int ProgressionManager::GetUpgradeCost(int targetLevel) const {
    if (targetLevel < 1 || static_cast<int>(m_settings.UpgradeCosts.size()) < targetLevel) return 0;
    return m_settings.UpgradeCosts[static_cast<size_t>(targetLevel - 1)];
}

void ProgressionManager::AddPlayerKill() {
    if (InventoryManager* inventory = Inventory())
        inventory->AddTempCurrency(c_coinCurrency, m_settings.CoinsPerKill);
}

const CoinsPerPosition* ProgressionManager::FindPositionRow(int playerPosition) const {
    // Walk from the last row toward the first, stopping at the first row below the position; the answer
    // is the last row visited before stopping.
    const CoinsPerPosition* visited = nullptr;
    const auto& rows = m_settings.CoinsPerPosition;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->Position < playerPosition) break;
        visited = &*it;
    }
    return visited;
}

int ProgressionManager::GetCoinsPerPosition(int playerPosition) const {
    const CoinsPerPosition* row = FindPositionRow(playerPosition);
    return row ? row->Coins : 0;
}

int ProgressionManager::GetExperiencePerPosition(int playerPosition) const {
    const CoinsPerPosition* row = FindPositionRow(playerPosition);
    return row ? row->Experience : 0;
}

int ProgressionManager::GetCurrentExperience() {
    InventoryManager* inventory = Inventory();
    return inventory ? inventory->GetCurrency(c_experienceCurrency) : 0;
}

void ProgressionManager::AddExperience(int value) {
    if (InventoryManager* inventory = Inventory())
        inventory->SetCurrency(
            c_experienceCurrency,
            Vosk::Core::SaturatingAdd(inventory->GetCurrency(c_experienceCurrency), value));
}

void ProgressionManager::ResetExperience() {
    if (InventoryManager* inventory = Inventory()) inventory->SetCurrency(c_experienceCurrency, 0);
    if (SaveManager* save = Store()) save->ForceSave();
}

float ProgressionManager::GetRankDamageMultiplierAt(float secondsSinceMatchStart) const {
    const auto& range = m_settings.DamageMultiplierPerPlayersLeft;
    const float duration = m_settings.MaxDamagesTime;
    const float t = duration > 0.0f ? std::clamp(secondsSinceMatchStart / duration, 0.0f, 1.0f) : 1.0f;
    return range.min + t * (range.max - range.min);
}

float ProgressionManager::GetRankDamageMultiplier() const {
    if (!m_matchStartTime) return m_settings.DamageMultiplierPerPlayersLeft.min;
    return GetRankDamageMultiplierAt(engine::Time::RealtimeSinceStartup() - m_matchStartTime());
}
