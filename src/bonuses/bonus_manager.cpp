/*
 * Runs the crate cycle of a match, from loading the level's plan to turning a pickup into an
 * effect. Init loads the plan and the markers, StartGame schedules the first SpawnBonus, and after
 * that each TakeBonus schedules the next one. All scheduling goes through one named delayed call,
 * cancelled before it is set again, so at most one placement is pending. Placed crates are
 * children of this object, which is how Clean finds them.
 */
#include "bonuses/bonus_manager.h"

#include <array>

#include "bonuses/ball_bonus_effect.h"
#include "bonuses/bonus.h"
#include "bonuses/bonus_effect.h"
#include "bonuses/bonus_spawn.h"
#include "bonuses/gun_bonus_effect.h"
#include "bonuses/heal_bonus_effect.h"
#include "bonuses/size_bonus_effect.h"
#include "core/match_context.h"
#include "core/pool/pool.h"
#include "core/utils/transform_utils.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/random.h"
#include "vehicles/car.h"

void BonusManager::Init() {
    Clean();
    // Both lists are emptied before the early return below, so a scene without levels leaves
    // nothing of the previous level behind.
    m_availableBonusses.clear();
    m_spawns.clear();
    const MatchContext& round = MatchContext::Of(GetWorld());
    if (!round.HasLevels()) {
        engine::Log::Warning("[BonusManager] No LevelManager in the scene; no bonus will spawn");
        return;
    }
    // Without a plan the interval and first delay keep their earlier values, while the bonus list
    // stays empty and SpawnBonus places nothing.
    if (std::optional<CratePlan> plan = round.LevelCratePlan()) {
        m_availableBonusses = std::move(plan->Bonusses);
        m_spawnInterval = plan->SpawnInterval;
        m_firstSpawn = plan->FirstSpawnDelay;
    }
    if (engine::GameObject* arena = round.ArenaObject()) {
        for (BonusSpawn* spawn : arena->GetComponentsInChildren<BonusSpawn>())
            m_spawns.emplace_back(spawn);
    }
}

void BonusManager::StartGame() {
    // Cancelling first means a second StartGame restarts the countdown instead of adding a second
    // one.
    CancelInvoke(c_spawnInvoke);
    Invoke(c_spawnInvoke, m_firstSpawn, [this] { SpawnBonus(); });
}

void BonusManager::Clean() {
    CancelInvoke(c_spawnInvoke);
    const auto pooled = GetComponentsInChildren<Vosk::Tools::Pool::Poolable>();
    // Leaving here when there is nothing to return also avoids the missing-pool warning below.
    if (pooled.empty()) return;
    Vosk::Tools::Pool::Pool* pool = Vosk::Tools::Pool::Pool::Instance();
    if (!pool) engine::Log::Warning("[BonusManager] No Pool in the scene; pooled objects are destroyed");
    for (Vosk::Tools::Pool::Poolable* object : pooled) {
        if (pool)
            pool->PoolObject(object);
        else
            engine::Destroy(object->GetGameObject());
    }
}

// Drops markers destroyed since Init. The result holds plain pointers, so use it at once rather
// than keep it.
std::vector<BonusSpawn*> BonusManager::GetSpawns() const {
    std::vector<BonusSpawn*> alive;
    for (const auto& spawn : m_spawns) {
        if (BonusSpawn* s = spawn.Get()) alive.push_back(s);
    }
    return alive;
}

bool BonusManager::IsSpawnPending() const {
    return IsInvoking(c_spawnInvoke);
}

// Places one crate and schedules nothing itself: the following placement is set up by TakeBonus.
void BonusManager::SpawnBonus() {
    // No repair may stretch sudden death past its end: no new crate from then on.
    if (MatchContext::Of(GetWorld()).InSuddenDeath()) return;
    if (m_availableBonusses.empty()) {
        engine::Log::Warning("[BonusManager] The level lists no bonus; no crate is placed");
        return;
    }
    const std::vector<BonusSpawn*> spawns = GetSpawns();
    if (spawns.empty()) return;
    // The index relies on Range excluding its upper bound: with 3 markers it must give 0, 1 or 2.
    BonusSpawn* spawn =
        spawns[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(spawns.size())))];

    Vosk::Tools::Pool::Pool* pool = Vosk::Tools::Pool::Pool::Instance();
    if (!pool) {
        engine::Log::Warning("[BonusManager] No Pool in the scene; no crate is placed");
        return;
    }
    const std::string id = DrawKind();
    Vosk::Tools::Pool::Poolable* pooled = pool->GetObject(id);
    if (!pooled) return;
    auto* crate = dynamic_cast<Bonus*>(pooled);
    // An object of the wrong type is handed back to the pool, since nothing else here would hold
    // on to it.
    if (!crate) {
        engine::Log::Warning("[BonusManager] The pool's \"" + id + "\" is not a bonus crate");
        pool->PoolObject(pooled);
        return;
    }
    engine::Transform* t = crate->GetTransform();
    // Parenting to the manager lets Clean find the crate. The marker's position is written last,
    // so it stands whatever the reset did.
    t->SetParent(GetTransform(), false);
    Vosk::Core::TransformUtils::Reset(t);
    t->SetPosition(spawn->GetTransform()->GetPosition());
    OnBonusSpawned.Invoke();
}

// Needs a non-empty list, which SpawnBonus checks beforehand. Draws are independent, so the same
// kind can come twice in a row.
std::string BonusManager::DrawKind() const {
    const auto index =
        static_cast<size_t>(engine::Random::Range(0, static_cast<int>(m_availableBonusses.size())));
    return m_availableBonusses[index];
}

void BonusManager::SpawnNext() {
    CancelInvoke(c_spawnInvoke);
    Invoke(c_spawnInvoke, m_spawnInterval.Value(), [this] { SpawnBonus(); });
}

// Completes the running effect before adding the new one, so the old effect's undo cannot wipe out
// the new one's work: a second size crate first returns the car to scale 1, then grows it again.
void BonusManager::TakeBonus(Car* carTarget, const std::string& bonusId) {
    if (!carTarget) {
        engine::Log::Warning("[BonusManager] TakeBonus without a car: " + bonusId);
        return;
    }
    // One effect at a time: a new pickup ends the running one early.
    if (BonusEffect* running = BonusEffect::ActiveOn(carTarget)) running->Complete();

    // A random crate gives one of the four effects, with equal chance.
    std::string effectId = bonusId;
    if (bonusId == BonusIds::Random) {
        static constexpr std::array<const char*, 4> c_drawable = {BonusIds::Heal, BonusIds::Size,
                                                                  BonusIds::Gun, BonusIds::Ball};
        // The bound 4 must match the array's size. A draw of 2, for example, gives the gun.
        effectId = c_drawable[static_cast<size_t>(engine::Random::Range(0, 4))];
    }

    engine::GameObject* go = carTarget->GetGameObject();
    BonusEffect* effect = nullptr;
    if (effectId == BonusIds::Heal) {
        effect = go->AddComponent<HealBonusEffect>();
    } else if (effectId == BonusIds::Size) {
        effect = go->AddComponent<SizeBonusEffect>();
    } else if (effectId == BonusIds::Gun) {
        effect = go->AddComponent<GunBonusEffect>();
    } else if (effectId == BonusIds::Ball) {
        effect = go->AddComponent<BallBonusEffect>();
    } else {
        engine::Log::Warning("BONUS EFFECT " + bonusId + " NOT REGISTERED");
    }

    // Stands before the null check so that an unknown id still keeps the crates coming.
    SpawnNext();

    if (!effect) return;
    // Listeners run before Execute, so they see an effect that is attached but not yet started.
    // For a random crate that drew the gun, OnCrateTaken passes "bonus_random" and OnBonusTaken
    // "bonus_gun".
    OnCrateTaken.Invoke(carTarget, bonusId);
    if (carTarget->IsPlayer()) OnBonusTaken.Invoke(effectId);
    effect->Execute();
}
