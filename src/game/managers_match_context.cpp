/*
 * Answers a match's questions by asking the level, cars and progression managers through their
 * singletons at the moment of each call. No manager pointer is kept, so the answers follow
 * managers that appear or go away between calls. A missing manager turns into a neutral answer:
 * null, an empty optional, 0, false, or a multiplier of 1. One constant object with static
 * lifetime is shared by the worlds it is installed in.
 */
#include "game/managers_match_context.h"

#include "core/match_context.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/arena.h"
#include "game/cars_manager.h"
#include "game/level_data.h"
#include "game/level_manager.h"
#include "game/progression_manager.h"

namespace {
class ManagersMatchContext final : public MatchContext {
public:
    engine::GameObject* ArenaObject() const override {
        const Arena* arena = CurrentArena();
        return arena ? arena->GetGameObject() : nullptr;
    }
    std::optional<float> ArenaRadius() const override {
        const Arena* arena = CurrentArena();
        return arena ? std::optional<float>(arena->Radius()) : std::nullopt;
    }
    // This is the manager's own transform, not the arena's. Active poolable objects parented under
    // it are gathered up by LevelManager::Clean.
    engine::Transform* LevelTransform() const override {
        LevelManager* levels = LevelManager::Instance();
        return levels ? levels->GetTransform() : nullptr;
    }
    bool HasLevels() const override { return LevelManager::Instance() != nullptr; }
    std::optional<CratePlan> LevelCratePlan() const override {
        const LevelManager* levels = LevelManager::Instance();
        const LevelManager::LevelPtr level = levels ? levels->GetLevel() : nullptr;
        // Empty both without a LevelManager and before a level has been picked; HasLevels tells
        // the two cases apart.
        if (!level) return std::nullopt;
        return CratePlan{level->Bonusses, level->FirstSpawnDelay, level->SpawnInterval};
    }
    float RankDamageMultiplier() const override {
        // Outside a game scene (no progression) hits count at face value.
        const ProgressionManager* progression = ProgressionManager::Instance();
        return progression ? progression->GetRankDamageMultiplier() : 1.0f;
    }
    engine::SkidMarks* SkidMarks() const override {
        const CarsManager* cars = CarsManager::Instance();
        return cars ? cars->GetSkidMarks() : nullptr;
    }
    // Without a CarsManager `distance` is left unwritten, so callers must test the returned
    // pointer before reading it.
    Car* ClosestCar(const Car* car, float& distance) const override {
        const CarsManager* cars = CarsManager::Instance();
        return cars ? cars->GetClosestCar(car, distance) : nullptr;
    }
    float GroundHeight(const engine::Vector3& position) const override {
        const CarsManager* cars = CarsManager::Instance();
        return cars ? cars->GetGroundHeight(position) : 0.0f;
    }
    bool InSuddenDeath() const override {
        const CarsManager* cars = CarsManager::Instance();
        return cars && cars->InSuddenDeath();
    }

private:
    static const Arena* CurrentArena() {
        const LevelManager* levels = LevelManager::Instance();
        return levels ? levels->GetArena() : nullptr;
    }
};

const ManagersMatchContext c_managers;
}  // namespace

void InstallManagersMatchContext(engine::World& world) {
    MatchContext::Install(world, &c_managers);
}
