#pragma once
// Picks the level description of the saved level, places a copy of its arena in the scene and removes it
// again; also tells how many levels remain until the arena changes.
#include <memory>
#include <string>
#include <vector>

#include "core/singleton_mb.h"
#include "engine/scene/ref.h"
#include "game/arena.h"
#include "game/level_data.h"

class LevelManager : public engine::ComponentOf<LevelManager, Vosk::Core::SingletonMB<LevelManager>> {
public:
    using LevelPtr = std::shared_ptr<const LevelData>;

    // Level list read when the component is created and no list was set before (data/<file>).
    std::string m_levelsFile = "levels.json";

    const std::vector<LevelPtr>& Levels() const { return m_levels; }
    void SetLevels(std::vector<LevelPtr> levels) { m_levels = std::move(levels); }

    // Clean, then picks the saved level and places a copy of its arena as a root object at the
    // template's own position. A missing arena template is reported and leaves no arena.
    void Init();
    // Removes the placed arena (with everything parented under it) and returns every active pooled object
    // under this manager's object (explosion decals) to the pool, in scene order; without a pool they are
    // destroyed.
    void Clean();
    // Description of a level number (-1: the saved level); the list wraps around, so with 12 entries
    // level 13 plays entry 0. Null (reported) when the list is empty.
    LevelPtr PickLevel(int level = -1) const;
    // Levels from the saved one to the first later level whose arena differs; 200 when none of the next
    // 199 does.
    int GetNextArenaRanksToGo() const;

    LevelPtr GetLevel() const { return m_currentLevel; }
    ::Arena* GetArena() const { return m_currentArena.Get(); }
    // Cars in a match: the current level's OpponentsCount (the player's car included), or the size set
    // with SetFieldSize. The arena is fitted to it when a level is set up.
    int FieldSize() const;
    // 1 or more replaces every level's count from the next level set-up on; 0 goes back to the levels'.
    void SetFieldSize(int cars) { m_fieldSize = cars > 0 ? cars : 0; }

protected:
    void Awake() override;

private:
    static int SavedLevel();
    // Entry of a level number, wrapping around the list; the list must not be empty.
    LevelPtr EntryFor(long long level) const;

    std::vector<LevelPtr> m_levels;
    LevelPtr m_currentLevel;
    engine::Ref<::Arena> m_currentArena;
    engine::Ref<engine::GameObject> m_currentArenaObject;
    int m_fieldSize = 0;  // 0: each level's own count
};
