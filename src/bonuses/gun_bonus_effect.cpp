/*
 * Fires pooled bullets from the car's gun mounts on a repeating timer until a second timer, or an
 * early end from the base class, completes the effect. Execute collects the mounts and starts both
 * timers, Fire handles one shot, and Complete stops both timers before the base class removes the
 * component.
 */
#include "bonuses/gun_bonus_effect.h"

#include "bonuses/bonus_manager.h"
#include "bonuses/gun_bullet.h"
#include "core/pool/pool.h"
#include "core/utils/transform_utils.h"
#include "engine/base/log.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "fx/haptic_manager.h"
#include "vehicles/car.h"
#include "vehicles/car_sound_engine.h"

void GunBonusEffect::Execute() {
    // The base call comes first because it sets m_car, which everything below depends on.
    BonusEffect::Execute();
    m_index = 0;
    m_guns.clear();
    if (m_car) {
        for (const char* path : {c_gunLeftPath, c_gunRightPath}) {
            // A mount that is not found is skipped; with one mount left, every shot comes from it.
            if (engine::Transform* gun = m_car->GetTransform()->Find(path)) m_guns.push_back(gun);
        }
    }
    Invoke(c_completeInvoke, m_duration, [this] { Complete(); });
    if (m_car) {
        if (CarSoundEngine* sound = m_car->GetSoundEngine()) sound->PlayReload();
    }
    // The first shot has no delay. At the default values, 20 seconds with 0.1 between shots makes
    // about 200 bullets.
    InvokeRepeating(c_fireInvoke, 0.0f, m_fireSpace, [this] { Fire(); });
}

void GunBonusEffect::Fire() {
    if (m_guns.empty() || !m_car) return;
    engine::Transform* gun = m_guns[static_cast<size_t>(m_index)];
    // Wraps round the mounts found: with two, the index runs 0, 1, 0, 1.
    m_index = (m_index + 1) % static_cast<int>(m_guns.size());

    if (auto* flash = gun->GetGameObject()->GetComponentInChildren<engine::ParticleSystem>()) flash->Play();

    auto* pool = Vosk::Tools::Pool::Pool::Instance();
    // Without a pool there is no bullet, yet the flash, sound and haptics of the shot still play.
    Vosk::Tools::Pool::Poolable* pooled = pool ? pool->GetObject(GunBullet::c_poolId) : nullptr;
    auto* bullet = dynamic_cast<GunBullet*>(pooled);
    if (pooled && !bullet) {
        engine::Log::Warning("[GunBonusEffect] The pool's \"gun_bullet\" is not a GunBullet");
        pool->PoolObject(pooled);
    }
    if (bullet) {
        // Bullets in flight live under the bonus manager, so that cleaning the match returns them.
        if (BonusManager* manager = BonusManager::Instance())
            bullet->GetTransform()->SetParent(manager->GetTransform(), false);
        Vosk::Core::TransformUtils::Reset(bullet->GetTransform());
        bullet->GetTransform()->SetPosition(gun->GetPosition());
        // Init follows the placement because it clears the trail, which should begin at the gun.
        bullet->Init(m_car->GetDirection(), m_car);
    }

    if (CarSoundEngine* sound = m_car->GetSoundEngine()) sound->PlayBullet();
    if (m_car->IsPlayer()) {
        if (auto* haptics = Vosk::FX::HapticManager::Instance()) haptics->HapticLightImpact();
    }
}

void GunBonusEffect::Complete() {
    if (IsCompleted()) return;
    // The component lives on until the end of the frame, so both timers are stopped here rather
    // than left to its removal.
    CancelInvoke(c_completeInvoke);
    CancelInvoke(c_fireInvoke);
    BonusEffect::Complete();
}
