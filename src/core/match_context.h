#pragma once
// What the pieces of a round (cars and their parts, computer pilots, bonuses) ask of the round they are
// in: the arena, the level's crate plan, the other cars, the ground. They sit below the managers that
// know the answers (game/), so they ask through this interface, which the managers install in their
// world when they wake (game/managers_match_context.h). Where nothing is installed (a test arena holding a
// few cars) the defaults answer: no arena, no level, no other car, flat ground at 0, hits at face value.
#include <optional>
#include <string>
#include <vector>

#include "core/types/min_max.h"
#include "engine/base/math.h"

class Car;

namespace engine {
class GameObject;
class SkidMarks;
class Transform;
class World;
}  // namespace engine

// The level's crates: which kinds, the first one's delay and the spread of the later ones (seconds).
struct CratePlan {
    std::vector<std::string> Bonusses;
    float FirstSpawnDelay = 0.0f;
    Vosk::Types::MinMaxFloat SpawnInterval{0.0f, 0.0f};
};

class MatchContext {
public:
    virtual ~MatchContext() = default;

    // The context installed in `world`, else the defaults (also for a null world).
    static const MatchContext& Of(engine::World* world);
    // Installs `context` (which outlives the world's use of it) in `world`; null goes back to the defaults.
    static void Install(engine::World& world, const MatchContext* context);

    // The current arena: its object (bonus spawns live below it), its radius on the ground plane.
    virtual engine::GameObject* ArenaObject() const { return nullptr; }
    virtual std::optional<float> ArenaRadius() const { return std::nullopt; }
    // The level manager's transform (what a round leaves behind is parented there); null without one.
    virtual engine::Transform* LevelTransform() const { return nullptr; }
    // False without a level manager; its current level's crate plan, when it has a level.
    virtual bool HasLevels() const { return false; }
    virtual std::optional<CratePlan> LevelCratePlan() const { return std::nullopt; }
    // The damage multiplier of the player's rank.
    virtual float RankDamageMultiplier() const { return 1.0f; }
    // The round's skid-mark generator; null when the round has none.
    virtual engine::SkidMarks* SkidMarks() const { return nullptr; }
    // The nearest other living car to `car`, its distance in `distance`; null (distance untouched) when none.
    virtual Car* ClosestCar(const Car* car, float& distance) const;
    // The ground's height under `position` (the arena's floor and props).
    virtual float GroundHeight(const engine::Vector3& /*position*/) const { return 0.0f; }
    // True once the round has run past its sudden-death time.
    virtual bool InSuddenDeath() const { return false; }
};
