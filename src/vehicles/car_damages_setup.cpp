/*
 * Adds to a car's tree the components that the damage code later looks up there. CarDamages comes
 * first, because its holder path leads to the zone nodes; a node that is not found is logged and
 * skipped, and the rest is still equipped.
 */
#include "vehicles/car_damages_setup.h"

#include <string>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "vehicles/car_breakable_part.h"
#include "vehicles/car_collider.h"
#include "vehicles/car_damage_point.h"
#include "vehicles/car_damages.h"
#include "vehicles/car_dents.h"
#include "vehicles/car_skid.h"

namespace {
// Keeps a component that is already there, settings included, so a repeated call changes nothing.
template <typename T>
T* Ensure(engine::GameObject& go) {
    if (T* existing = go.GetComponent<T>()) return existing;
    return go.AddComponent<T>();
}

engine::GameObject* FindNode(engine::GameObject& root, const std::string& path) {
    engine::Transform* t = root.GetTransform()->Find(path);
    if (!t) engine::Log::Warning("[CarDamages] " + root.GetName() + " has no " + path);
    return t ? t->GetGameObject() : nullptr;
}
}  // namespace

void AddCombatComponents(engine::GameObject& carRoot) {
    CarDamages* damages = Ensure<CarDamages>(carRoot);
    Ensure<CarDents>(carRoot);
    Ensure<CarSkid>(carRoot);

    if (engine::GameObject* holder = FindNode(carRoot, damages->m_contactPointsHolderPath)) {
        engine::Transform* t = holder->GetTransform();
        // Every direct child becomes a zone whatever its name; deeper nodes do not.
        for (int i = 0; i < t->ChildCount(); ++i)
            Ensure<CarDamagePoint>(*t->GetChild(i)->GetGameObject());
    }
    if (engine::GameObject* box = FindNode(carRoot, "CarCollider")) Ensure<CarCollider>(*box);

    const std::pair<const char*, const char*> rearWheels[] = {
        {CarSkid::c_wheelLeftPath, "BackL"},
        {CarSkid::c_wheelRightPath, "BackR"},
    };
    for (const auto& [path, zone] : rearWheels) {
        engine::GameObject* wheel = FindNode(carRoot, path);
        // An existing part also marks the wheel as done, so a second call does not push the break
        // condition twice.
        if (!wheel || wheel->GetComponent<CarBreakablePart>()) continue;
        auto* part = wheel->AddComponent<CarBreakablePart>();
        part->m_breakingConditions.push_back(BreakingPartCondition{zone, nullptr, c_rearWheelBreakCondition});
        part->m_mustValidateAll = false;
    }
}
