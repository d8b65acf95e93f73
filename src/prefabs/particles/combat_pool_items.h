#pragma once
// The pooled objects of car combat and their authored amounts: loose wheels ("car_wheel"), contact
// sparks ("car_part") and scorch marks ("explosion_projector").
#include <vector>

#include "core/pool/pool.h"

namespace engine {
class World;
}

// Copies parked when the pool is created. Twenty cars may each throw two wheels and leave a scorch
// mark; sparks are short-lived and throttled per car.
inline constexpr int c_poolWheelAmount = 12;
inline constexpr int c_poolSparkAmount = 20;
inline constexpr int c_poolScorchAmount = 20;

// Builds (once per world) and registers the three templates ("pool_car_wheel", "pool_car_part",
// "pool_explosion_projector") and returns them with their amounts, for Pool::m_pooledItems before
// the pool's object is activated.
std::vector<Vosk::Tools::Pool::PoolItem> BuildCombatPoolItems(engine::World& world);
// Registers the same items with a pool that already runs.
void RegisterCombatPoolItems(Vosk::Tools::Pool::Pool& pool);
