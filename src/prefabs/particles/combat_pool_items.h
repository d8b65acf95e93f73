#pragma once
// The pooled objects of car combat and their authored amounts: loose wheels ("car_wheel"), contact
// sparks ("car_part") and scorch marks ("explosion_projector").
#include <vector>

#include "core/pool/pool.h"

namespace engine {
class World;
}

// Copies parked when the pool is created. Twenty computer cars and the player may each throw two wheels
// and leave one scorch mark; sparks live about half a second, one burst per car at a time, and a
// twenty-car pile-up can keep a few more than one per car in the air. Sparks and scorch marks keep this
// size (the oldest is reused); wheels grow during a round and are trimmed back when it ends.
inline constexpr int c_poolWheelAmount = 12;
inline constexpr int c_poolSparkAmount = 32;
inline constexpr int c_poolScorchAmount = 21;

// Builds (once per world) and registers the three templates ("pool_car_wheel", "pool_car_part",
// "pool_explosion_projector") and returns them with their amounts, for Pool::m_pooledItems before
// the pool's object is activated.
std::vector<Vosk::Tools::Pool::PoolItem> BuildCombatPoolItems(engine::World& world);
// Registers the same items with a pool that already runs.
void RegisterCombatPoolItems(Vosk::Tools::Pool::Pool& pool);
