/*
 * Decides when a body piece comes loose and turns it into a free rigid body. CheckBreak tests the
 * conditions before calling Break, while ForceBreak skips that test; both stop at m_broken, which
 * Break sets without testing. Zone pointers are filled in on the first test, so the piece must
 * still hang below its car's CarDamages by then.
 */
#include "vehicles/car_breakable_part.h"

#include "core/match_context.h"
#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "vehicles/car.h"
#include "vehicles/car_damage_point.h"
#include "vehicles/car_damages.h"

namespace Math = engine::Math;

// Broken state, collider, body and m_zonesResolved keep their defaults, so a copy starts whole and
// looks up its own.
CarBreakablePart::CarBreakablePart(const CarBreakablePart& other)
    : ComponentOf(other),
      m_breakingConditions(other.m_breakingConditions),
      m_mustValidateAll(other.m_mustValidateAll),
      m_ejectionForce(other.m_ejectionForce),
      m_destructionTime(other.m_destructionTime),
      m_mass(other.m_mass) {
    // The template's zone pointers belong to the template's tree.
    for (BreakingPartCondition& condition : m_breakingConditions)
        condition.DamagePoint = nullptr;
}

void CarBreakablePart::Awake() {
    // An attached piece does not collide by itself: the car's box body stands for it.
    m_collider = GetComponent<engine::Collider>();
    if (m_collider) m_collider->SetEnabled(false);
}

void CarBreakablePart::ResolveZones() {
    // Set before the search, so a missing zone is searched for and warned about once, not at every
    // check.
    m_zonesResolved = true;
    CarDamages* damages = GetComponentInParent<CarDamages>();
    std::vector<CarDamagePoint*> zones;
    if (damages) zones = damages->GetGameObject()->GetComponentsInChildren<CarDamagePoint>(true);
    for (BreakingPartCondition& condition : m_breakingConditions) {
        if (condition.DamagePoint) continue;
        for (CarDamagePoint* zone : zones) {
            if (zone->ZoneName() == condition.DamagePointName) {
                condition.DamagePoint = zone;
                break;
            }
        }
        if (!condition.DamagePoint)
            engine::Log::Warning("[CarBreakablePart] " + GetGameObject()->GetName() + ": no damage zone " +
                                 condition.DamagePointName + "; that condition is never met");
    }
}

// Stops at the first condition that settles the answer: with results {not met, met}, any-mode
// returns true at the second, all-mode false at the first. An empty list gives true in all-mode,
// so the first check breaks the piece, and false in any-mode.
bool CarBreakablePart::ConditionsMet() {
    if (!m_zonesResolved) ResolveZones();
    for (const BreakingPartCondition& condition : m_breakingConditions) {
        const bool met = condition.IsMet();
        if (!m_mustValidateAll && met) return true;
        if (m_mustValidateAll && !met) return false;
    }
    // All-mode walked every condition (an empty list included); any-mode found none met.
    return m_mustValidateAll;
}

void CarBreakablePart::CheckBreak() {
    if (m_broken) return;
    if (ConditionsMet()) Break();
}

void CarBreakablePart::ForceBreak() {
    if (!m_broken) Break();
}

void CarBreakablePart::Break() {
    // Fetched before the re-parenting below takes the piece out of the car's tree; the throw still
    // needs the car's heading.
    Car* car = GetComponentInParent<Car>();
    m_broken = true;
    if (!m_collider) m_collider = GetComponent<engine::Collider>();
    if (m_collider) m_collider->SetEnabled(true);

    engine::GameObject* go = GetGameObject();
    if (!m_rb) m_rb = go->GetComponent<engine::Rigidbody>();
    if (!m_rb) m_rb = go->AddComponent<engine::Rigidbody>();
    m_rb->SetMass(m_mass);
    m_rb->SetUseGravity(true);
    m_rb->SetIsKinematic(false);

    // Loose pieces belong to the arena: they stay where they fell and go with the arena's clean-up.
    engine::GameObject* arena = MatchContext::Of(GetWorld()).ArenaObject();
    GetTransform()->SetParent(arena ? arena->GetTransform() : nullptr, true);
    const int props = engine::LayerMask::NameToLayer("Props");
    if (props >= 0) go->SetLayer(props);

    const engine::Vector3 forward = car ? car->GetDirection() : GetTransform()->Forward();
    // With the default 120 the impulse is 30 along the heading and 60 up; on 5 kg that adds 6 and
    // 12 units/s.
    m_rb->AddForce(m_ejectionForce * (0.25f * forward + 0.5f * Math::Up), engine::ForceMode::Impulse);
    if (engine::World* world = GetWorld()) world->Destroy(go, m_destructionTime);
}
