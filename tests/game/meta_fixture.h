#pragma once
// A scene with the meta-game managers (save store, inventory, progression, levels) on one object, over
// a fresh World. The catalogue, levels and economy start as the shipped content; tests replace them
// with small ones where the content would hide the case.
#include <memory>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "engine/storage/prefs.h"
#include "game/car_stats.h"
#include "game/inventory_manager.h"
#include "game/level_manager.h"
#include "game/progression_manager.h"
#include "support/test_world.h"

namespace derby::test {

class MetaGameTest : public WorldTest {
protected:
    void SetUp() override {
        m_managers = World().CreateGameObject("Managers");
        m_save = m_managers->AddComponent<Vosk::Core::SaveManager>();
        m_inventory = m_managers->AddComponent<Vosk::Inventory::InventoryManager>();
        m_progression = m_managers->AddComponent<ProgressionManager>();
        m_levels = m_managers->AddComponent<LevelManager>();
        // The save store's version check runs on its first frame; let it run before anything is stored.
        StepFrame();
    }

    static std::shared_ptr<CarStats> MakeCar(const std::string& id, int price, int speed = 1, int steer = 1,
                                             int strength = 1, const std::string& buyMethod = "currency") {
        auto car = std::make_shared<CarStats>();
        car->Id = id;
        car->Type = {"car"};
        car->CurrencyType = buyMethod;
        car->Currency = "coin";
        car->CurrencyAmount = price;
        car->BaseSpeed = speed;
        car->BaseSteer = steer;
        car->BaseStrength = strength;
        return car;
    }

    engine::Prefs& Prefs() { return World().GetPrefs(); }

    engine::GameObject* m_managers = nullptr;
    Vosk::Core::SaveManager* m_save = nullptr;
    Vosk::Inventory::InventoryManager* m_inventory = nullptr;
    ProgressionManager* m_progression = nullptr;
    LevelManager* m_levels = nullptr;
};

}  // namespace derby::test
