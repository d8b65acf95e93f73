/*
 * Spends a career's coins in the garage as a policy says, and turns policies into names and back.
 * GarageShopper reads cars, coins and levels straight from the view and the managers but buys by
 * tapping the garage's buttons. Visit settles one purchase per pass, brings the car into view with
 * ShowCar, taps, and reads the state again to see that it worked. A step that fails ends the
 * buying.
 */
#include "app/simulate_policy.h"

#include <algorithm>
#include <climits>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/car_stats.h"
#include "game/inventory_manager.h"
#include "game/match_runner.h"
#include "game/progression_manager.h"
#include "screens/garage_view.h"

namespace derby::app {

namespace {

using Vosk::Inventory::InventoryItemState;
using Vosk::Inventory::InventoryManager;

// These paths and those in c_stats must match the names in the scene's hierarchy, since objects
// are found by them.
constexpr const char* c_garageView = "UICanvas/GarageView";
constexpr const char* c_leftArrow = "UICanvas/GarageView/All/LeftArrow";
constexpr const char* c_buyButton = "UICanvas/GarageView/All/BuyButton";
constexpr int c_maxLevel = 5;
// A visit stops after this many purchases (three stats of five levels and the catalogue fit well within).
constexpr int c_maxPurchasesPerVisit = 32;

// Keeps a stat's button beside its getter, so that Visit can tap the one and confirm through the
// other.
struct Stat {
    const char* Name;
    const char* Button;
    int (ProgressionManager::*Level)(const std::string&);
};
const Stat c_stats[] = {
    {"speed", "UICanvas/GarageView/All/ColorsAndStats/Stats/SpeedBar/ButtonUpgrade/Button",
     &ProgressionManager::GetSpeed},
    {"steer", "UICanvas/GarageView/All/ColorsAndStats/Stats/SteerBar/ButtonUpgrade/Button",
     &ProgressionManager::GetSteer},
    {"strength", "UICanvas/GarageView/All/ColorsAndStats/Stats/StrengthBar/ButtonUpgrade/Button",
     &ProgressionManager::GetStrength},
};

// Null when there is no current world, no such object or no view on it. Looked up anew on each
// call, so no pointer is kept from one visit to the next.
GarageView* Garage() {
    engine::World* world = engine::World::Current();
    engine::GameObject* go = world ? world->Find(c_garageView) : nullptr;
    return go ? go->GetComponent<GarageView>() : nullptr;
}

bool Owned(InventoryManager& inventory, const std::string& id) {
    return inventory.GetItemState(id) != InventoryItemState::NONE;
}

}  // namespace

std::string_view PolicyName(SpendingPolicy policy) {
    switch (policy) {
        case SpendingPolicy::None:
            return "none";
        case SpendingPolicy::CheapestUpgrade:
            return "cheapest-upgrade";
        case SpendingPolicy::SaveForNextCar:
            return "save-for-next-car";
        case SpendingPolicy::Balanced:
            return "balanced";
    }
    return "none";
}

// Compares with PolicyName, so each spelling is written once. The match is exact, and \"all\" is
// no policy here.
std::optional<SpendingPolicy> ParsePolicy(std::string_view name) {
    for (SpendingPolicy policy : AllPolicies()) {
        if (PolicyName(policy) == name) return policy;
    }
    return std::nullopt;
}

// ParsePolicy searches this list, so a new policy cannot be chosen by name until it is added here.
std::vector<SpendingPolicy> AllPolicies() {
    return {SpendingPolicy::None, SpendingPolicy::CheapestUpgrade, SpendingPolicy::SaveForNextCar,
            SpendingPolicy::Balanced};
}

bool GarageShopper::ShowCar(const std::string& id) {
    GarageView* garage = Garage();
    if (!garage || garage->Cars().empty()) return false;
    // The left arrow steps one car on through the catalogue and wraps.
    for (size_t tries = 0; tries <= garage->Cars().size(); ++tries) {
        if (garage->Cars()[static_cast<size_t>(garage->Index())]->Id == id) return true;
        if (!m_runner.TapInPlace(c_leftArrow)) return false;
    }
    engine::Log::Error("[GarageShopper] The garage never showed " + id);
    return false;
}

std::vector<std::string> GarageShopper::Visit() {
    std::vector<std::string> bought;
    GarageView* garage = Garage();
    auto* inventory = InventoryManager::Instance();
    auto* progression = ProgressionManager::Instance();
    if (!garage || !inventory || !progression) {
        engine::Log::Error("[GarageShopper] The garage or its managers are missing");
        return bought;
    }
    // The car to drive is the dearest one owned (the newest bought); the next car is the cheapest one
    // with a price not owned yet (the free car is given, not bought). Ties keep the catalogue order.
    auto driven = [&] {
        const CarStats* best = nullptr;
        for (const auto& item : garage->Cars()) {
            const auto* car = dynamic_cast<const CarStats*>(item.get());
            if (car && Owned(*inventory, car->Id) && (!best || car->CurrencyAmount > best->CurrencyAmount))
                best = car;
        }
        return best;
    };
    auto next = [&] {
        const CarStats* best = nullptr;
        for (const auto& item : garage->Cars()) {
            const auto* car = dynamic_cast<const CarStats*>(item.get());
            if (car && car->CurrencyAmount > 0 && !Owned(*inventory, car->Id) &&
                (!best || car->CurrencyAmount < best->CurrencyAmount))
                best = car;
        }
        return best;
    };
    const bool buysCars = m_policy == SpendingPolicy::SaveForNextCar || m_policy == SpendingPolicy::Balanced;
    for (int purchase = 0; purchase < c_maxPurchasesPerVisit; ++purchase) {
        // Read again on each pass, because the purchase before has changed it.
        const int coins = inventory->GetCurrency(ProgressionManager::c_coinCurrency);
        const CarStats* nextCar = buysCars ? next() : nullptr;
        if (nextCar && coins >= nextCar->CurrencyAmount) {
            if (!ShowCar(nextCar->Id)) break;
            if (!m_runner.TapInPlace(c_buyButton)) break;
            // Ownership is read back because a tap alone does not prove a sale. Without the break,
            // a refused purchase would be tried again until the limit.
            if (!Owned(*inventory, nextCar->Id)) break;
            bought.push_back(nextCar->Id);
            continue;
        }
        if (m_policy == SpendingPolicy::None) break;
        const CarStats* car = driven();
        if (!car) break;
        // The cheapest stat to raise on the driven car (speed, steer, strength on a tie).
        const Stat* cheapest = nullptr;
        int cheapestCost = INT_MAX, cheapestLevel = 0;
        for (const Stat& stat : c_stats) {
            const int level = (progression->*stat.Level)(car->Id);
            // A stat at the top level has no next one to buy. When all three are there, cheapest
            // stays null and the buying ends.
            if (level >= c_maxLevel) continue;
            // The price belongs to the level being reached: from level 2 it is the cost of 3.
            const int cost = progression->GetUpgradeCost(level + 1);
            if (cost < cheapestCost) {
                cheapest = &stat;
                cheapestCost = cost;
                cheapestLevel = level;
            }
        }
        if (!cheapest || coins < cheapestCost) break;
        // Saving for a car spends nothing on upgrades while a car is left to buy; balanced upgrades only
        // while half the next car's price stays in the wallet.
        if (m_policy == SpendingPolicy::SaveForNextCar && next()) break;
        if (m_policy == SpendingPolicy::Balanced) {
            // With a next car at 1000 and 700 coins, an upgrade for 200 leaves 500 and is bought,
            // while one for 201 leaves 499 and ends the visit's buying. Once no car is left to
            // buy, only the wallet limits upgrades.
            if (const CarStats* target = next(); target && coins - cheapestCost < target->CurrencyAmount / 2)
                break;
        }
        // The stat buttons' paths name no car, so the driven car has to be on show before the tap.
        if (!ShowCar(car->Id) || !m_runner.TapInPlace(cheapest->Button)) break;
        if ((progression->*cheapest->Level)(car->Id) != cheapestLevel + 1) break;
        // An upgrade is recorded as car, stat and new level, such as \"id/speed/3\"; a bought car
        // is its id alone.
        bought.push_back(car->Id + "/" + cheapest->Name + "/" + std::to_string(cheapestLevel + 1));
    }
    // Reached after every way out of the loop, so the garage is turned to the dearest owned car,
    // even one bought a moment ago.
    if (const CarStats* car = driven()) ShowCar(car->Id);
    return bought;
}

}  // namespace derby::app
