#include "prefabs/test_arena.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_system.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/arena.h"

using engine::GameObject;
using engine::Vector3;
namespace Math = engine::Math;

namespace {
int Layer(const char* name) {
    int layer = engine::LayerMask::NameToLayer(name);
    if (layer < 0) {
        engine::Log::Error(std::string("[TestArena] Unknown physics layer ") + name + "; using Default");
        return 0;
    }
    return layer;
}

void AddVisual(GameObject* node, std::shared_ptr<engine::Mesh> mesh,
               std::shared_ptr<engine::Material> material) {
    node->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    node->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(material));
}

bool InGap(float degrees, const TestArenaLayout& layout) {
    float d = Math::DeltaAngle(0.0f, degrees);
    float from = Math::DeltaAngle(0.0f, layout.GapFromDegrees),
          to = Math::DeltaAngle(0.0f, layout.GapToDegrees);
    return from <= to ? (d >= from && d <= to) : (d >= from || d <= to);
}
}  // namespace

std::unique_ptr<GameObject> BuildTestArena(const TestArenaLayout& layout) {
    const float R = layout.Radius;
    const int ground = Layer("Ground"), wall = Layer("Wall");
    auto floorMaterial =
        engine::Material::Create("ArenaFloor", engine::MaterialKind::Lit, engine::Color(0.55f, 0.5f, 0.42f));
    auto wallMaterial =
        engine::Material::Create("ArenaWall", engine::MaterialKind::Lit, engine::Color(0.75f, 0.2f, 0.15f));

    auto root = std::make_unique<GameObject>("TestArena");
    auto* arena = root->AddComponent<Arena>();
    arena->m_radius = R;
    arena->m_spawnRadius = 0.8f * R;

    // The floor: one box under the whole disc. Coplanar boxes side by side make the rolling spheres hop on
    // their shared edges, so there is a single shape; past the rim it only shows in the open gap.
    GameObject* floor = root->AddChild("Floor");
    floor->SetLayer(ground);
    const float thickness = 2.0f;
    auto* box = floor->AddComponent<engine::BoxCollider>();
    box->SetSize(Vector3(2.0f * R, thickness, 2.0f * R));
    box->SetCenter(Vector3(0.0f, -thickness * 0.5f, 0.0f));
    box->SetFriction(1.0f);
    engine::MeshBuilder disc("ArenaFloor");
    disc.Box(Vector3(0.0f, -thickness * 0.5f, 0.0f), Vector3(2.0f * R, thickness, 2.0f * R));
    AddVisual(floor, disc.Build(), floorMaterial);

    // Low wall segments around the rim, except over the gap.
    GameObject* walls = root->AddChild("Walls");
    const int segments = 48;
    const float segmentLength = 2.0f * R * std::sin(Math::Pi / segments) + 0.5f;
    engine::MeshBuilder segmentMesh("ArenaWall");
    segmentMesh.Box(Vector3(0.0f, layout.WallHeight * 0.5f, 0.0f),
                    Vector3(segmentLength, layout.WallHeight, 1.0f));
    std::shared_ptr<engine::Mesh> segment = segmentMesh.Build();
    for (int i = 0; i < segments; ++i) {
        float degrees = 360.0f * (i + 0.5f) / segments;
        if (InGap(degrees, layout)) continue;
        float a = degrees * Math::Deg2Rad;
        GameObject* piece = walls->AddChild("Wall" + std::to_string(i));
        piece->SetLayer(wall);
        piece->GetTransform()->SetLocalPosition(
            Vector3(std::cos(a) * (R + 0.5f), 0.0f, std::sin(a) * (R + 0.5f)));
        // Each segment runs along the rim (its length along its local x, tangent to the circle).
        piece->GetTransform()->SetLocalRotation(
            Math::LookRotation(Vector3(std::cos(a), 0.0f, std::sin(a)), Math::Up));
        auto* box = piece->AddComponent<engine::BoxCollider>();
        box->SetSize(Vector3(segmentLength, layout.WallHeight, 1.0f));
        box->SetCenter(Vector3(0.0f, layout.WallHeight * 0.5f, 0.0f));
        box->SetFriction(0.2f);
        AddVisual(piece, segment, wallMaterial);
    }

    if (layout.WithRamp) {
        // A 30-unit plank tilted 12 degrees about x, centred at z = -65: its low end (toward the rim) lies on
        // the floor, its high end (toward the centre) is 6.2 above it, higher than the cars' ground probe
        // reaches. Cars driving from the rim toward the centre take off and land on the floor.
        GameObject* ramp = root->AddChild("Ramp");
        ramp->SetLayer(ground);
        const float length = 30.0f, angle = 12.0f, width = 8.0f, plank = 0.5f;
        float rise = std::sin(angle * Math::Deg2Rad) * length * 0.5f;
        ramp->GetTransform()->SetLocalPosition(Vector3(0.0f, rise - plank * 0.5f, -R * 0.65f));
        ramp->GetTransform()->SetLocalRotation(Math::AngleAxis(-angle, Math::Right));
        auto* box = ramp->AddComponent<engine::BoxCollider>();
        box->SetSize(Vector3(width, plank, length));
        box->SetFriction(1.0f);
        engine::MeshBuilder rampMesh("ArenaRamp");
        rampMesh.Box(Vector3(0.0f), Vector3(width, plank, length));
        AddVisual(ramp, rampMesh.Build(), wallMaterial);
    }
    return root;
}

void RegisterTestArena(engine::World& world) {
    engine::World* previous = engine::World::Current();
    world.MakeCurrent();
    world.GetSystem<engine::PhysicsSystem>();
    world.RegisterTemplate("test_arena", BuildTestArena());
    if (previous && previous != &world) previous->MakeCurrent();
}
