#include "prefabs/particles/combat_pool_items.h"

#include <memory>
#include <string>

#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "fx/car_contact_particles.h"
#include "fx/explosion_projector.h"
#include "prefabs/particles/particle_templates.h"
#include "vehicles/car_wheel_part.h"

using engine::GameObject;
using engine::Vector3;
namespace Math = engine::Math;

namespace {
constexpr float c_wheelRadius = 0.4f;
constexpr float c_wheelWidth = 0.3f;
constexpr float c_wheelMass = 10.0f;
constexpr float c_scorchRadius = 2.2f;
// The scorch node is placed 1 unit above the wreck's ground point and faces down: its decal sits just
// short of that along the facing, 5 cm over the floor — above the painted markings (3 cm) and the skid
// marks (2 cm), which a scorch covers rather than shows through.
constexpr float c_scorchDrop = 0.95f;

void AddMesh(GameObject& node, std::shared_ptr<engine::Mesh> mesh,
             std::vector<std::shared_ptr<engine::Material>> materials) {
    node.AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    node.AddComponent<engine::MeshRenderer>()->SetSharedMaterials(std::move(materials));
}

std::unique_ptr<GameObject> BuildWheel() {
    auto root = std::make_unique<GameObject>("CarWheel");
    const int props = engine::LayerMask::NameToLayer("Props");
    if (props >= 0) root->SetLayer(props);
    root->AddComponent<CarWheelPart>();
    root->AddComponent<engine::SphereCollider>()->SetRadius(c_wheelRadius);
    auto* body = root->AddComponent<engine::Rigidbody>();
    body->SetMass(c_wheelMass);
    body->SetAngularDrag(0.5f);
    engine::MeshBuilder mesh("LooseWheel");
    mesh.SetSubMesh(0).Wheel(Math::Zero3, c_wheelRadius, c_wheelWidth, 10);
    mesh.SetSubMesh(1).Wheel(Math::Zero3, c_wheelRadius * 0.5f, c_wheelWidth + 0.04f, 6);
    AddMesh(
        *root->AddChild("Tyre"), mesh.Build(),
        {engine::Material::Create("LooseTyre", engine::MaterialKind::Lit, engine::Color(0.1f, 0.1f, 0.1f)),
         engine::Material::Create("LooseHub", engine::MaterialKind::Lit, engine::Color(0.7f, 0.7f, 0.7f))});
    return root;
}

std::unique_ptr<GameObject> BuildSparks() {
    auto root = std::make_unique<GameObject>("CarContactParticles");
    root->AddComponent<CarContactParticles>();
    AddContactSparkSystem(*root);
    return root;
}

std::unique_ptr<GameObject> BuildScorch() {
    auto root = std::make_unique<GameObject>("ExplosionProjector");
    root->AddComponent<ExplosionProjector>();
    GameObject* decal = root->AddChild("Decal");
    decal->GetTransform()->SetLocalPosition(Vector3(0.0f, 0.0f, c_scorchDrop));
    // The disc faces its node's +Y; turn that to the projector's back (-Z), which is world up once the
    // projector faces down.
    decal->GetTransform()->SetLocalRotation(Math::FromToRotation(Math::Up, Math::Back));
    engine::MeshBuilder mesh("Scorch");
    mesh.Disc(Math::Zero3, c_scorchRadius, 14, true);
    auto material = engine::Material::Create("Scorch", engine::MaterialKind::Transparent,
                                             engine::Color(0.05f, 0.04f, 0.03f, 0.75f));
    AddMesh(*decal, mesh.Build(), {material});
    decal->GetComponent<engine::MeshRenderer>()->CastShadows = false;
    return root;
}

Vosk::Tools::Pool::Poolable* TemplateOf(engine::World& world, const std::string& name,
                                        std::unique_ptr<GameObject> (*build)()) {
    if (!world.GetTemplate(name)) world.RegisterTemplate(name, build());
    return world.GetTemplate(name)->GetComponent<Vosk::Tools::Pool::Poolable>();
}
}  // namespace

std::vector<Vosk::Tools::Pool::PoolItem> BuildCombatPoolItems(engine::World& world) {
    // The layer names come with the physics settings.
    world.GetSystem<engine::PhysicsSystem>();
    // Sparks last half a second and scorch marks are decals: once all are in use, the oldest is moved
    // rather than the pool grown. Loose wheels roll in plain sight, so their pool grows during a round.
    return {
        {TemplateOf(world, "pool_car_wheel", &BuildWheel), c_poolWheelAmount, false},
        {TemplateOf(world, "pool_car_part", &BuildSparks), c_poolSparkAmount, true},
        {TemplateOf(world, "pool_explosion_projector", &BuildScorch), c_poolScorchAmount, true},
    };
}

void RegisterCombatPoolItems(Vosk::Tools::Pool::Pool& pool) {
    engine::World* world = pool.GetWorld();
    if (!world) return;
    for (const Vosk::Tools::Pool::PoolItem& item : BuildCombatPoolItems(*world))
        pool.RegisterObject(item.m_template, item.m_amount, item.m_reuseOldest);
}
