#pragma once
// The gun crate: for m_duration seconds the car fires a pooled bullet every m_fireSpace seconds along
// its heading, alternating between its two gun mounts (left first).
#include <vector>

#include "bonuses/bonus_effect.h"

namespace engine {
class Transform;
}

class GunBonusEffect : public engine::ComponentOf<GunBonusEffect, BonusEffect> {
public:
    float m_duration = 20.0f;  // seconds of game time
    float m_fireSpace = 0.1f;  // seconds between two shots

    // Paths of the two gun mounts below the car root, in firing order.
    static constexpr const char* c_gunLeftPath = "GroundHug/ModelRoot/Model/Body/Guns/GunLeft";
    static constexpr const char* c_gunRightPath = "GroundHug/ModelRoot/Model/Body/Guns/GunRight";
    static constexpr const char* c_completeInvoke = "Complete";
    static constexpr const char* c_fireInvoke = "Fire";

    void Execute() override;
    // Stops firing at once; bullets already in flight fly on.
    void Complete() override;

    int GetIndex() const { return m_index; }
    int GetGunCount() const { return static_cast<int>(m_guns.size()); }

private:
    void Fire();

    std::vector<engine::Transform*> m_guns;  // below the car root: live as long as this component
    int m_index = 0;
};
