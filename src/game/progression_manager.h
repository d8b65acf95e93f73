#pragma once
// The player's long-term progress on top of the save store and the inventory: the equipped car (and the
// default car when none is), the colour chosen, each car's speed, steering and strength levels, the
// experience toward the next level, and the economy that turns positions and kills into coins and
// experience. All state lives in the save store and the inventory.
#include <functional>
#include <memory>
#include <string>

#include "core/singleton_mb.h"
#include "game/car_stats.h"
#include "game/general_settings.h"

class ProgressionManager
    : public engine::ComponentOf<ProgressionManager, Vosk::Core::SingletonMB<ProgressionManager>> {
public:
    static constexpr const char* c_coinCurrency = "coin";
    static constexpr const char* c_experienceCurrency = "exp";

    // Item id of the car the player owns from the start.
    std::string m_defaultCar = "car_rally";
    // Economy file read when the component is created, unless settings were set before (data/<file>).
    std::string m_settingsFile = "economy.json";

    const GeneralSettings& Settings() const { return m_settings; }
    void SetSettings(GeneralSettings settings);

    // Real time (seconds since start) at which the current match started; the cars manager installs
    // this. Without it there is no match and the rank multiplier stays at its minimum.
    void SetMatchStartTimeSource(std::function<float()> source) { m_matchStartTime = std::move(source); }

    // Id of the first equipped car; grants and equips the default car when none is equipped. Empty
    // (reported) when the default car is not in the catalogue either.
    std::string GetEquipedCar();
    // Gives the default car for free (with its base stats stored) if not owned, then equips it.
    void BuildDefaultInventory();
    bool OwnsCar(const std::string& id);
    // Equips an owned car; warns "Car <id> is not owned" and returns false otherwise.
    bool EquipCar(const std::string& id);

    int GetCarColor();
    void SetCarColor(int colorIndex);

    // Upgrade levels of car `id` (the equipped car when empty). The first read of a car stores its base
    // levels; a stored negative value counts as absent.
    int GetSpeed(const std::string& id = "");
    int GetSteer(const std::string& id = "");
    int GetStrength(const std::string& id = "");
    // Stores the car's BaseSpeed, BaseSteer and BaseStrength.
    void WriteDefaultStats(const std::string& id);
    // One level up, at most 5, stored and flushed.
    void UpgradeSpeed(const std::string& carId);
    void UpgradeSteer(const std::string& carId);
    void UpgradeStrength(const std::string& carId);
    // Coin cost of reaching `targetLevel` (1 is the first entry); 0 beyond the table or below level 1.
    int GetUpgradeCost(int targetLevel) const;

    // Adds CoinsPerKill to the temporary coin purse.
    void AddPlayerKill();
    // Rewards of the position table row with the smallest Position that is still >= the player's
    // position; 0 past the last row.
    int GetCoinsPerPosition(int playerPosition) const;
    int GetExperiencePerPosition(int playerPosition) const;
    int GetCurrentExperience();
    void AddExperience(int value);
    // Experience back to 0, flushed.
    void ResetExperience();

    // Grows linearly from DamageMultiplierPerPlayersLeft.min at the match start to .max after
    // MaxDamagesTime seconds of real time, then stays.
    float GetRankDamageMultiplier() const;
    // The same for a match that has run `secondsSinceMatchStart` seconds.
    float GetRankDamageMultiplierAt(float secondsSinceMatchStart) const;

protected:
    void Awake() override;

private:
    int GetStat(const char* prefix, const std::string& id, int CarStats::*base);
    void Upgrade(const char* prefix, const std::string& carId, int CarStats::*base);
    const CarStats* FindCar(const std::string& id) const;
    const CoinsPerPosition* FindPositionRow(int playerPosition) const;

    GeneralSettings m_settings;
    bool m_settingsSet = false;
    std::function<float()> m_matchStartTime;
};
