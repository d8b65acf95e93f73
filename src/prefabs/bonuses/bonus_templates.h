#pragma once
// Builds the pooled objects of the bonuses and their authored amounts: one crate template per bonus id
// ("bonus_heal", "bonus_size", "bonus_gun", "bonus_ball", "bonus_random"), the gun bullet
// ("gun_bullet") and the wrecking ball ("wrecking_ball", whose template only is used).
//
//   <crate>          Bonus + trigger sphere (layer "Bonus"); placed on a spawn marker 1 unit above ground
//     Halo           flat glowing disc on the ground below, the kind's colour
//     Content        the crate: box with material "BonusCrate" (the picture atlas; offset per kind)
//   GunBullet        GunBullet + kinematic Rigidbody + trigger sphere (layer "Bullet")
//     Trail          TrailRenderer
//   WreckingBall     WreckingBall + Rigidbody + SphereCollider + SpringJoint + LineRenderer (the chain)
#include <memory>
#include <string>
#include <vector>

#include "core/pool/pool.h"
#include "engine/base/math.h"

namespace engine {
class World;
struct Texture;
}  // namespace engine

// Copies parked when the pool is created. The manager places one crate at a time; a firing car has
// about 15 bullets in flight (10 shots/s for 1.5 s), and a few cars may fire at once.
inline constexpr int c_poolCrateAmount = 2;
inline constexpr int c_poolBulletAmount = 60;
inline constexpr int c_poolBallAmount = 0;

// The crate picture atlas: one square cell per bonus id, left to right in the order of CrateBonusIds.
inline constexpr int c_crateAtlasCell = 32;  // pixels

// The crate bonus ids, in atlas order.
const std::vector<std::string>& CrateBonusIds();
// Texture offset of the picture of a crate id ((0, 0) and a warning for an unknown id).
engine::Vector2 CratePictureOffset(const std::string& bonusId);
// The shared picture atlas (built once).
std::shared_ptr<const engine::Texture> CrateAtlas();

// Builds (once per world) and registers the templates ("pool_<id>") and returns them with their amounts,
// for Pool::m_pooledItems before the pool's object is activated.
std::vector<Vosk::Tools::Pool::PoolItem> BuildBonusPoolItems(engine::World& world);
