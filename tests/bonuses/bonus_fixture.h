#pragma once
// A combat world (cars with their damage model, the pool, particles, verbose haptics) with the bonus
// templates in the pool and a bonus manager that records the ids it reports as taken.
#include <string>
#include <vector>

#include "bonuses/bonus.h"
#include "bonuses/bonus_effect.h"
#include "bonuses/bonus_manager.h"
#include "bonuses/gun_bullet.h"
#include "core/utils/transform_utils.h"
#include "prefabs/bonuses/bonus_templates.h"
#include "vehicles/combat_fixture.h"

namespace derby::test {

class BonusTest : public CombatTest {
protected:
    BonusTest() {
        for (const Vosk::Tools::Pool::PoolItem& item : BuildBonusPoolItems(World()))
            m_pool->RegisterObject(item.m_template, item.m_amount);
        m_bonuses = World().CreateGameObject("BonusManager")->AddComponent<BonusManager>();
        m_bonuses->OnBonusTaken.Add([this](const std::string& id) { m_taken.push_back(id); });
    }

    // A crate of `id` lying at `position`, as the manager places one.
    Bonus* PlaceCrate(const std::string& id, const engine::Vector3& position) {
        auto* crate = dynamic_cast<Bonus*>(m_pool->GetObject(id));
        if (!crate) return nullptr;
        crate->GetTransform()->SetParent(m_bonuses->GetTransform(), false);
        Vosk::Core::TransformUtils::Reset(crate->GetTransform());
        crate->GetTransform()->SetPosition(position);
        return crate;
    }
    // Bullets handed out by the pool and not yet back.
    int BulletsOut() const { return c_poolBulletAmount - m_pool->CountPooled(GunBullet::c_poolId); }
    // A bullet flying from `from` along `direction`, shot by `shooter`.
    GunBullet* Shoot(const engine::Vector3& from, const engine::Vector3& direction, Car* shooter) {
        auto* bullet = dynamic_cast<GunBullet*>(m_pool->GetObject(GunBullet::c_poolId));
        if (!bullet) return nullptr;
        bullet->GetTransform()->SetPosition(from);
        bullet->Init(direction, shooter);
        return bullet;
    }
    static float TotalCondition(Car* car) {
        float sum = 0.0f;
        for (CarDamagePoint* point : car->GetDamages()->DamagePoints())
            sum += point->Condition();
        return sum;
    }
    template <typename T>
    static T* EffectOf(Car* car) {
        return dynamic_cast<T*>(BonusEffect::ActiveOn(car));
    }

    BonusManager* m_bonuses = nullptr;
    std::vector<std::string> m_taken;
};

}  // namespace derby::test
