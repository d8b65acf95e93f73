#pragma once
// Places bonus crates one at a time at the arena's spawn markers during a match and turns a pickup into
// an effect on the car that took it. The first crate comes FirstSpawnDelay seconds after the match
// starts; each later one a draw from SpawnInterval seconds after the previous crate was taken, so at most
// one crate placed by the manager lies in the arena at any time. Kinds come from a shuffled bag of the
// level's list: every kind is taken once before any is taken twice, across rounds of the same list (a
// crate nobody took before the round ended goes back into the bag). Crates (and bullets in flight) are
// children of the manager's object while in use and go back to the pool on Clean.
#include <string>
#include <vector>

#include "core/singleton_mb.h"
#include "core/types/min_max.h"
#include "engine/scene/event.h"
#include "engine/scene/ref.h"

class Bonus;
class BonusSpawn;
class Car;

// Bonus ids: the pool id of each crate template, which also selects the effect given at pickup.
namespace BonusIds {
inline constexpr const char* Heal = "bonus_heal";
inline constexpr const char* Size = "bonus_size";
inline constexpr const char* Gun = "bonus_gun";
inline constexpr const char* Ball = "bonus_ball";
// Resolves at pickup to one of the four above, with equal chance.
inline constexpr const char* Random = "bonus_random";
}  // namespace BonusIds

class BonusManager : public engine::ComponentOf<BonusManager, Vosk::Core::SingletonMB<BonusManager>> {
public:
    // A crate has been placed in the arena.
    engine::Event<> OnBonusSpawned;
    // The player's car took a crate; the argument is the effect's id (after a random draw, the drawn
    // id). Not raised for computer cars.
    engine::Event<const std::string&> OnBonusTaken;
    // Any car took a crate; the arguments are the car and the crate's bonus id as placed (a random crate
    // reads "bonus_random", whatever it drew). Raised only when the crate gave an effect.
    engine::Event<Car*, const std::string&> OnCrateTaken;

    // Reads the current level's bonus list, first delay and interval, and collects the BonusSpawn
    // markers of the current arena in hierarchy order. Cleans first, so that nothing of an earlier
    // match (a pending spawn, a crate) survives into the next.
    void Init();
    // The match has started: the first crate is placed FirstSpawnDelay seconds (game time) from now.
    void StartGame();
    // Cancels a pending spawn and returns every pooled object under the manager (crates lying in the
    // arena, bullets in flight) to the pool.
    void Clean();
    // Gives `carTarget` the effect of `bonusId` (completing the one it carries first), schedules the
    // next crate and, for the player's car, raises OnBonusTaken. An unknown id is logged and gives
    // nothing, but the next crate is still scheduled.
    void TakeBonus(Car* carTarget, const std::string& bonusId);

    const std::vector<std::string>& GetAvailableBonusses() const { return m_availableBonusses; }
    const Vosk::Types::MinMaxFloat& GetSpawnInterval() const { return m_spawnInterval; }
    float GetFirstSpawn() const { return m_firstSpawn; }
    // Spawn markers still alive.
    std::vector<BonusSpawn*> GetSpawns() const;
    // A crate placement is scheduled.
    bool IsSpawnPending() const;

    // Name of the delayed call that places a crate.
    static constexpr const char* c_spawnInvoke = "SpawnBonus";

private:
    void SpawnBonus();
    void SpawnNext();
    // The next crate's kind: drawn uniformly from the level's list for every crate, on its own.
    std::string DrawKind() const;

    std::vector<std::string> m_availableBonusses;
    Vosk::Types::MinMaxFloat m_spawnInterval{15.0f, 30.0f};
    float m_firstSpawn = 15.0f;
    std::vector<engine::Ref<BonusSpawn>> m_spawns;
};
