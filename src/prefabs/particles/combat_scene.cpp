/*
 * Equips the car templates in place, registers the combat items with the running pool, then
 * creates the particle manager.
 */
#include "prefabs/particles/combat_scene.h"

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "fx/particle_manager.h"
#include "prefabs/cars/car_templates.h"
#include "prefabs/particles/combat_pool_items.h"
#include "prefabs/particles/particle_templates.h"
#include "vehicles/car_damages_setup.h"

Vosk::FX::Particles::ParticleManager* InstallCombat(engine::World& world, Vosk::Tools::Pool::Pool& pool) {
    for (const std::string& id : CarTemplateIds()) {
        // A missing template is logged and skipped, so the remaining cars still get their combat
        // parts.
        if (engine::GameObject* tmpl = world.GetTemplate(id))
            AddCombatComponents(*tmpl);
        else
            engine::Log::Error("[Combat] No car template " + id + " to equip");
    }
    RegisterCombatPoolItems(pool);

    engine::GameObject* go = world.CreateGameObject("ParticleManager");
    // Kept inactive until the effect list is set, because activation runs the manager's creation
    // hook.
    go->SetActive(false);
    auto* particles = go->AddComponent<Vosk::FX::Particles::ParticleManager>();
    ConfigureParticleManager(*particles, world);
    go->SetActive(true);
    return particles;
}
