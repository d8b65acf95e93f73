/*
 * Plays one career, a run of consecutive rounds on a single save in a private data folder, and
 * turns it into JSON text: one row per round and one summary line. The match runner plays each
 * round, and its garage visitor lets the shopper spend coins and leaves the purchases in a list
 * that the round loop reads afterwards. The loop compares the wallet before and after, notes the
 * first round at which things happened and adds up the totals for the summary.
 */
#include "app/simulate_career.h"

#include <map>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/save_manager.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "engine/storage/prefs.h"
#include "engine/storage/user_dirs.h"
#include "game/car_stats.h"
#include "game/inventory_manager.h"
#include "game/level_manager.h"
#include "game/match_runner.h"
#include "game/progression_manager.h"
#include "prefabs/game_scene.h"

namespace derby::app {

namespace {

using Vosk::Inventory::InventoryItemState;
using Vosk::Inventory::InventoryManager;

// Removes the career's data folder however the career ends.
struct ScratchFolder {
    // An empty path removes nothing, and the error_code overload keeps a failed removal from
    // throwing out of the destructor.
    std::filesystem::path Path;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
    }
};

}  // namespace

// On failure Ok is false, Error says why and CareerLine is not filled in; rows of rounds completed
// before the failure stay in RoundLines.
CareerResult PlayCareer(const CareerPlan& plan, const std::filesystem::path& contentDir,
                        const std::filesystem::path& scratch, const std::function<void()>& roundDone) {
    CareerResult result;
    // Declared before the world, so it is destroyed after it and the folder is still there while
    // the world shuts down. The index keeps careers that share a scratch directory apart: index 7
    // uses "career-7".
    ScratchFolder folder{scratch / ("career-" + std::to_string(plan.Index))};
    std::error_code error;
    // Leftovers must go first: create_directories returns false for a folder that already exists,
    // which would count as a failure, and an old save would carry over into this career.
    std::filesystem::remove_all(folder.Path, error);
    if (!std::filesystem::create_directories(folder.Path, error)) {
        result.Ok = false;
        result.Error = "cannot create the data folder '" + folder.Path.string() + "': " + error.message();
        return result;
    }

    engine::WorldOptions options;
    options.Seed = plan.Seed;
    options.ContentDir = contentDir;
    options.Preferences = std::make_unique<engine::Prefs>(folder.Path / engine::UserDirs::c_prefsFileName);
    engine::World world(std::move(options));
    world.GetApplication().DataDirectory = folder.Path;
    GameScene scene = BuildGameScene(world, {});
    // The field size is overridden only when the plan gives one; otherwise the scene keeps its
    // own.
    if (plan.Cars && scene.Levels) scene.Levels->SetFieldSize(*plan.Cars);
    world.GetSystem<engine::RenderSystem>().SetDrawing(false);

    MatchRunner runner(world, plan.Seed);
    runner.Boot();
    GarageShopper shopper(runner, plan.Policy);
    std::vector<std::string> bought;
    // The visitor holds references to shopper and bought, so both must stay alive for as long as
    // the runner plays matches.
    runner.SetGarageVisitor([&] { bought = shopper.Visit(); });

    auto* inventory = InventoryManager::Instance();
    auto* progression = ProgressionManager::Instance();
    if (!inventory || !progression || !scene.Save) {
        result.Ok = false;
        result.Error = "the game scene lacks its managers";
        return result;
    }
    const std::string policy(PolicyName(plan.Policy));
    const std::string coin = ProgressionManager::c_coinCurrency;

    // Prices the career watches: every car with a price, and every paid upgrade level.
    std::vector<std::pair<std::string, int>> prices;
    // Cars without a price are left out, so they get no affordable entry unless they turn up as
    // bought.
    for (const auto& item : inventory->InventoryItems()) {
        if (dynamic_cast<const CarStats*>(item.get()) && item->CurrencyAmount > 0)
            prices.emplace_back(item->Id, item->CurrencyAmount);
    }
    // A level whose cost is zero or less is skipped. The keys, such as "upgrade_3", must match
    // those built for purchases in the round loop.
    for (int level = 1; level <= 5; ++level) {
        if (const int cost = progression->GetUpgradeCost(level); cost > 0)
            prices.emplace_back("upgrade_" + std::to_string(level), cost);
    }

    // These four maps store the first round for each key: an entry is written only if absent and
    // never changed later. Being ordered, they list keys in the order they were first reached.
    nlohmann::ordered_json firstAtLevel = nlohmann::ordered_json::object();
    nlohmann::ordered_json firstInArena = nlohmann::ordered_json::object();
    nlohmann::ordered_json affordable = nlohmann::ordered_json::object();
    nlohmann::ordered_json boughtAt = nlohmann::ordered_json::object();
    int wins = 0, kills = 0, earned = 0, undecided = 0;
    int coinsBefore = inventory->GetCurrency(coin);
    for (int round = 1; round <= plan.Rounds; ++round) {
        // Without this, a round in which the visitor did not run would count the previous round's
        // purchases again.
        bought.clear();
        const MatchReport report = runner.PlayMatch();
        // A report without frames or without a finishing position ends the career here, before a
        // row is stored or roundDone is called.
        if (report.Frames == 0 || report.Position == 0) {
            result.Ok = false;
            result.Error = "round " + std::to_string(round) + " could not be played";
            return result;
        }
        const std::string car = progression->GetEquipedCar();
        const int coins = inventory->GetCurrency(coin);
        for (const std::string& item : bought) {
            if (!boughtAt.contains(item)) boughtAt[item] = round;
        }
        // What the round's purchases cost: the wallet before the garage, plus the round's gain, minus now.
        const int spent = coinsBefore + report.CoinsGained - coins;
        // Counts cars in any state other than NONE, whether or not they have a price.
        int owned = 0;
        for (const auto& item : inventory->InventoryItems()) {
            if (dynamic_cast<const CarStats*>(item.get()) &&
                inventory->GetItemState(item->Id) != InventoryItemState::NONE)
                ++owned;
        }
        nlohmann::ordered_json line = report.ToJson();
        line.erase("bonuses_taken");
        line.erase("player_bonuses");
        // The update below overwrites keys of the same name, so the report's seed has to go or it
        // would replace the career's seed in the row.
        line.erase("seed");
        nlohmann::ordered_json row = {{"career", plan.Index},
                                      {"policy", policy},
                                      {"seed", plan.Seed},
                                      {"round", round},
                                      {"car", car},
                                      {"speed", progression->GetSpeed(car)},
                                      {"steer", progression->GetSteer(car)},
                                      {"strength", progression->GetStrength(car)},
                                      {"bought", bought},
                                      {"spent", spent},
                                      {"coins", coins},
                                      {"experience", progression->GetCurrentExperience()},
                                      {"cars_owned", owned}};
        row.update(line);
        result.RoundLines.push_back(row.dump());

        const std::string level = std::to_string(report.Level);
        if (!firstAtLevel.contains(level)) firstAtLevel[level] = round;
        if (!firstInArena.contains(report.Arena)) firstInArena[report.Arena] = round;
        // An item is affordable from the first round after which the wallet covers it (or it was bought).
        for (const auto& [item, price] : prices) {
            // The wallet is read after the garage visit, so this misses an item whose purchase
            // used up the coins; the loop over bought fills that gap.
            if (!affordable.contains(item) && coins >= price) affordable[item] = round;
        }
        for (const std::string& item : bought) {
            // An id with a slash is an upgrade and its last part is the level: "a/b/3" becomes
            // "upgrade_3", so upgrades of one level share an entry here, while boughtAt keeps the
            // full ids.
            const bool isCar = item.find('/') == std::string::npos;
            const std::string key = isCar ? item : "upgrade_" + item.substr(item.rfind('/') + 1);
            if (!affordable.contains(key)) affordable[key] = round;
        }
        // Only first place is a win. Undecided rounds are counted independently, so one round can
        // add to both totals.
        wins += report.Position == 1 ? 1 : 0;
        kills += report.Kills;
        earned += report.CoinsGained;
        undecided += report.Decided ? 0 : 1;
        // Base for the next round's spent figure: with 500 before, 120 gained and 320 now, the
        // round spent 500 + 120 - 320 = 300.
        coinsBefore = coins;
        if (roundDone) roundDone();
    }
    // Reached only when no round failed, so the planned number of rounds is also the number
    // played. A plan of zero rounds gives a summary with zero totals and empty maps.
    nlohmann::ordered_json career = {{"career", plan.Index},
                                     {"policy", policy},
                                     {"seed", plan.Seed},
                                     {"rounds", plan.Rounds},
                                     {"level_final", scene.Save->GetLevel()},
                                     {"coins_final", inventory->GetCurrency(coin)},
                                     {"coins_earned", earned},
                                     {"wins", wins},
                                     {"kills", kills},
                                     {"undecided", undecided},
                                     {"car_final", progression->GetEquipedCar()},
                                     {"first_round_at_level", firstAtLevel},
                                     {"first_round_in_arena", firstInArena},
                                     {"affordable_from_round", affordable},
                                     {"bought_in_round", boughtAt}};
    result.CareerLine = career.dump();
    return result;
}

}  // namespace derby::app
