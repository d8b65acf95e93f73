#include "game/level_manager.h"

#include "core/pool/pool.h"
#include "core/save_manager.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "game/managers_match_context.h"

void LevelManager::Awake() {
    SingletonMB::Awake();
    if (engine::World* world = GetWorld()) InstallManagersMatchContext(*world);
    if (m_levels.empty() && !m_levelsFile.empty()) m_levels = LoadLevels(m_levelsFile);
}

int LevelManager::SavedLevel() {
    Vosk::Core::SaveManager* save = Vosk::Core::SaveManager::Instance();
    if (!save) {
        engine::Log::Error("[LevelManager] No SaveManager in the scene; playing level 1");
        return 1;
    }
    return save->GetLevel();
}

LevelManager::LevelPtr LevelManager::PickLevel(int level) const {
    if (m_levels.empty()) {
        engine::Log::Error("[LevelManager] The level list is empty");
        return nullptr;
    }
    return EntryFor(level == -1 ? SavedLevel() : level);
}

LevelManager::LevelPtr LevelManager::EntryFor(long long level) const {
    // Floored modulo: level numbers below 1 (only reachable by forcing the saved level) still land on an
    // entry of the list instead of outside it.
    const long long n = static_cast<long long>(m_levels.size());
    long long index = (level - 1) % n;
    if (index < 0) index += n;
    return m_levels[static_cast<size_t>(index)];
}

int LevelManager::GetNextArenaRanksToGo() const {
    if (m_levels.empty()) {
        engine::Log::Error("[LevelManager] The level list is empty");
        return 200;
    }
    // 64-bit level numbers: counting ahead of a huge saved level must not overflow.
    const long long level = SavedLevel();
    const std::string& arena = EntryFor(level)->Arena;
    for (int k = 1; k < 200; ++k) {
        if (EntryFor(level + k)->Arena != arena) return k;
    }
    return 200;
}

void LevelManager::Init() {
    Clean();
    m_currentLevel = PickLevel(-1);
    if (!m_currentLevel) return;
    engine::World* world = GetWorld();
    engine::GameObject* arenaTemplate = world ? world->GetTemplate(m_currentLevel->Arena) : nullptr;
    if (!arenaTemplate) {
        engine::Log::Error("[LevelManager] No arena template named \"" + m_currentLevel->Arena + "\"");
        return;
    }
    engine::GameObject* copy = world->Instantiate(*arenaTemplate, nullptr, false);
    m_currentArenaObject.Reset(copy);
    m_currentArena.Reset(copy->GetComponent<::Arena>());
    if (!m_currentArena)
        engine::Log::Warning("[LevelManager] The arena template \"" + m_currentLevel->Arena +
                             "\" has no Arena component");
    else
        m_currentArena->FitField(FieldSize());
}

int LevelManager::FieldSize() const {
    if (m_fieldSize > 0) return m_fieldSize;
    return m_currentLevel ? m_currentLevel->OpponentsCount : 0;
}

void LevelManager::Clean() {
    if (engine::GameObject* arena = m_currentArenaObject.Get()) {
        // Deactivated now so that, until the end-of-frame destruction, nothing finds or collides with it.
        arena->SetActive(false);
        engine::Destroy(arena);
    }
    m_currentArenaObject.Reset();
    m_currentArena.Reset();

    // Pooled objects parked under this manager during a match (explosion decals) go back to the pool.
    const auto pooled = GetComponentsInChildren<Vosk::Tools::Pool::Poolable>();
    if (pooled.empty()) return;
    Vosk::Tools::Pool::Pool* pool = Vosk::Tools::Pool::Pool::Instance();
    if (!pool) engine::Log::Warning("[LevelManager] No Pool in the scene; pooled objects are destroyed");
    for (Vosk::Tools::Pool::Poolable* object : pooled) {
        if (pool)
            pool->PoolObject(object);
        else
            engine::Destroy(object->GetGameObject());
    }
}
