#pragma once
// Runs the match: builds the field (the player's equipped car and the level's opponents on the spawn
// circle), starts it, kills cars that fall off, decides the outcome and moves to "success" 2 s later.
// Also keeps the player's position and kills, picks which opponents may play engine sounds, and
// answers spatial queries for the other systems.
#include <cstdint>
#include <string>
#include <vector>

#include "core/singleton_mb.h"
#include "core/types/min_max.h"
#include "engine/base/math.h"
#include "engine/scene/event.h"
#include "game/closest_car_grid.h"

class Car;
struct CarStats;

namespace engine {
class SkidMarks;
}

class CarsManager : public engine::ComponentOf<CarsManager, Vosk::Core::SingletonMB<CarsManager>> {
public:
    // Stat ranges from upgrade level 0 to 5 (content tunes them; these are the constructor defaults).
    Vosk::Types::MinMaxFloat m_velocityRange{30.0f, 80.0f};
    Vosk::Types::MinMaxFloat m_accelerationRange{10000.0f, 80000.0f};
    Vosk::Types::MinMaxFloat m_steeringRange{0.02f, 0.1f};
    // Strength 5 gets the minimum, strength 0 the maximum.
    Vosk::Types::MinMaxFloat m_damageMultiplierRange{0.005f, 0.04f};
    // Sudden death: from this many seconds of match time on, every living car wears on all its zones at
    // a rate that grows by c_suddenDeathWear per second each second (before its damage multiplier), so
    // a round whose cars no longer meet still ends: the weakest car (multiplier 0.06) explodes about
    // 15 s in, the toughest one (0.01) about 37 s in, or 42 s with a repair from the last crate (no new
    // crate is placed in sudden death). The engines' smoke shows it coming.
    static constexpr float c_suddenDeathTime = 100.0f;
    static constexpr float c_suddenDeathWear = 0.15f;
    // Height below which a car has fallen off the arena, when no arena gives its own.
    static constexpr float c_deathHeight = -100.0f;
    // Opponents, nearest first, whose engines may sound besides the player's.
    static constexpr int c_engineSounds = 4;
    static constexpr float c_endDelay = 2.0f;

    void Init();
    void Clean();
    void StartGame();
    void KillCar(Car* toKill);

    Car* GetPlayerCar() const;
    const std::vector<Car*>& GetCars() const { return m_cars; }
    engine::SkidMarks* GetSkidMarks() const { return m_skidMarks; }
    // The closest other living car (ties keep the earlier one) and its distance; null and about
    // 1.8447e19 when there is none.
    Car* GetClosestCar(const Car* car, float& distance) const;
    // Height of the "Ground" layer below a point (ray from 100 above, 200 long); 0 when nothing is hit.
    float GetGroundHeight(const engine::Vector3& position) const;
    // Sets a car's stats from upgrade levels (clamped to 0..5).
    void SetCarStats(Car* car, int speed, int steer, int strength) const;

    int CarsAlive() const;
    int CarsTotal() const { return m_carCount; }
    // The car ids drawn for this field, one per slot in the field's order (slot 0's draw is the player's,
    // which drives its own car); what a replay's header shows of the field.
    const std::vector<std::string>& DrawnCarIds() const { return m_drawnIds; }
    int PlayerKills() const { return m_playerKills; }
    int PlayerPosition() const { return m_playerPosition; }
    float GameTime() const { return m_gameTime; }
    bool InGame() const { return m_inGame; }
    // The running match has reached sudden death.
    bool InSuddenDeath() const { return m_inGame && m_matchTime > c_suddenDeathTime; }
    // Whether the engine of m_cars[index] may sound this frame (the player's and the 4 nearest living).
    bool IsEngineEligible(size_t index) const {
        return index < m_engineEligible.size() && m_engineEligible[index];
    }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct PlayerDistance {
        int index;
        float distance;  // squared
    };

    void BuildCars();
    Car* CreateCar(const CarStats& item) const;
    void KillFallenCars();
    void CheckMatchEnd();
    // Sudden death's wear on every living car, once the match has run c_suddenDeathTime.
    void WearOutLongMatch();
    void EndMatch();
    void UpdateEngineEligibility();
    void OnPlayerKilledCar();

    Car* m_playerCar = nullptr;  // valid while m_playerCarObject lives
    engine::Ref<engine::GameObject> m_playerCarObject;
    int m_playerPosition = 0;
    int m_playerKills = 0;
    int m_carCount = 20;
    std::vector<std::string> m_drawnIds;
    std::vector<Car*> m_cars;
    std::vector<engine::Ref<engine::GameObject>> m_carObjects;
    std::vector<bool> m_engineEligible;
    std::vector<PlayerDistance> m_distances;  // reused every frame
    // GetClosestCar's copy of m_cars with each car's position node, taken once a frame: the search runs
    // for every computer car every frame, and reading the nodes from one array instead of through each
    // car keeps it to the placement caches it compares.
    mutable std::vector<Car*> m_searchCars;
    mutable std::vector<const engine::Transform*> m_searchNodes;
    mutable int64_t m_searchFrame = -1;
    // From this many cars on, the search asks a grid of the positions instead of scanning the field.
    static constexpr size_t c_closestCarGridFieldSize = 40;
    // The grid follows the field each frame and whenever m_cars changed (every change counts one in
    // m_fieldChanges).
    mutable ClosestCarGrid m_closestCarGrid;
    mutable int64_t m_gridFrame = -1;
    mutable uint64_t m_gridFieldChanges = 0;
    uint64_t m_fieldChanges = 0;
    engine::SkidMarks* m_skidMarks = nullptr;
    bool m_inGame = false;
    float m_gameTime = 0.0f;
    float m_matchTime = 0.0f;  // game seconds the running match has lasted
    engine::EventSubscription<> m_killSubscription;
};
