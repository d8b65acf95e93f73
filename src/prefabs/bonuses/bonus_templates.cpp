/*
 * Builds the game's pooled bonus objects in code and hands them over as pool items: one crate per
 * bonus kind, the gun's bullet and the wrecking ball. A single table of crate kinds drives the
 * crates, the painted texture atlas and the picture offsets, so a kind's row index is also its
 * atlas cell. BuildBonusPoolItems first creates the physics system, because layers are looked up
 * by name during building, then registers each tree as a world template unless that name is
 * already taken. The atlas is painted pixel by pixel on first use and shared by all crates through
 * one material.
 */
#include "prefabs/bonuses/bonus_templates.h"

#include <cmath>

#include "bonuses/bonus.h"
#include "bonuses/bonus_manager.h"
#include "bonuses/gun_bullet.h"
#include "bonuses/wrecking_ball.h"
#include "engine/base/log.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/spring_joint.h"
#include "engine/render/material.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/strip_renderers.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "prefabs/particles/particle_templates.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;
namespace Math = engine::Math;

namespace {

// A crate's root sits on its arena's spawn marker, one unit above the ground.
constexpr float c_markerHeight = 1.0f;
constexpr float c_crateSize = 1.2f;
constexpr float c_crateHeight = 0.7f;   // centre of the crate above the root, before bobbing (+-0.8)
// The sphere's centre is 1 unit up, so at ground level it still covers a circle of sqrt(3^2 -
// 1^2), about 2.83 units, well past the 1.8 halo.
constexpr float c_pickupRadius = 3.0f;  // trigger sphere around the root: reaches the ground, a car's roof
                                        // and a car passing beside the halo
constexpr float c_haloRadius = 1.8f;

// One row per crate. Glow colours both the halo on the ground and the picture painted on the
// crate's sides.
struct CrateKind {
    const char* Id;
    const char* Name;
    const char* Particle;
    Color Glow;
};

// Row order matters: the index selects the atlas cell, the texture offset and the case in
// PictureCovers. Moving a row without moving its case puts the wrong picture on the crate.
const CrateKind c_kinds[] = {
    {BonusIds::Heal, "BonusHeal", CrateParticleIds::Heal, Color(0.2f, 0.9f, 0.3f)},
    {BonusIds::Size, "BonusSize", CrateParticleIds::Size, Color(0.3f, 0.5f, 1.0f)},
    {BonusIds::Gun, "BonusGun", CrateParticleIds::Gun, Color(1.0f, 0.4f, 0.2f)},
    {BonusIds::Ball, "BonusBall", CrateParticleIds::Ball, Color(0.7f, 0.3f, 0.9f)},
    {BonusIds::Random, "BonusRandom", CrateParticleIds::Random, Color(1.0f, 0.85f, 0.2f)},
};
// Atlas width, texture scale and offsets all follow this count, so a new row gets its own cell
// automatically, but it shows the question mark until PictureCovers has a case for it.
constexpr int c_kindCount = static_cast<int>(sizeof(c_kinds) / sizeof(c_kinds[0]));

// An unknown name is logged and falls back to layer 0, so building goes on but the object then
// collides by the Default layer's rules.
int Layer(const char* name) {
    const int layer = engine::LayerMask::NameToLayer(name);
    if (layer < 0) {
        engine::Log::Error(std::string("[BonusTemplates] Unknown physics layer ") + name +
                           " (content data physics.json); using Default");
        return 0;
    }
    return layer;
}

// Whether a picture covers the point (u, v) of its cell, both in 0..1, v up.
bool PictureCovers(int kind, float u, float v) {
    // Shapes are measured from the cell's centre. They must stay within 0.4 of it, where the frame
    // begins; the farthest reach is 0.36, the top of the ball's link.
    const float x = u - 0.5f, y = v - 0.5f;
    switch (kind) {
        case 0:  // repair: a cross
            return (std::abs(x) < 0.11f && std::abs(y) < 0.32f) ||
                   (std::abs(y) < 0.11f && std::abs(x) < 0.32f);
        case 1: {  // size: an arrow pointing up
            // The half width shrinks as y rises: 0.32 at the base, 0.12 at y = 0.2, and nothing at
            // the tip, y = 0.32.
            const bool head = y > 0.0f && y < 0.32f && std::abs(x) < (0.32f - y);
            const bool stem = y <= 0.0f && y > -0.32f && std::abs(x) < 0.1f;
            return head || stem;
        }
        case 2:  // guns: two cartridges
            for (float cx : {-0.14f, 0.14f}) {
                const float dx = x - cx;
                if (std::abs(dx) < 0.08f && y > -0.3f && y < 0.15f) return true;
                // A circle as wide as the case, centred on its upper end, rounds off the bullet's
                // nose.
                if (dx * dx + (y - 0.15f) * (y - 0.15f) < 0.08f * 0.08f) return true;
            }
            return false;
        case 3: {  // ball: a ball hanging from a link
            const float ball = x * x + (y + 0.08f) * (y + 0.08f);
            const bool link = std::abs(x) < 0.04f && y > 0.15f && y < 0.36f;
            return ball < 0.22f * 0.22f || link;
        }
        default: {  // random: a question mark
            const float r = std::sqrt(x * x + (y - 0.12f) * (y - 0.12f));
            // A ring around (0, 0.12) with its lower left quarter cut away leaves the curve of the
            // question mark.
            const bool hook = r > 0.1f && r < 0.2f && !(x < 0.0f && y < 0.12f);
            const bool stem = std::abs(x) < 0.05f && y > -0.16f && y <= 0.0f;
            const bool dot = x * x + (y + 0.28f) * (y + 0.28f) < 0.06f * 0.06f;
            return hook || stem || dot;
        }
    }
}

// Paints one row of square cells, one per crate kind, four bytes per pixel.
std::shared_ptr<engine::Texture> BuildAtlas() {
    auto texture = std::make_shared<engine::Texture>();
    texture->Name = "CrateAtlas";
    texture->Width = c_crateAtlasCell * c_kindCount;
    texture->Height = c_crateAtlasCell;
    texture->Filtered = false;
    texture->Rgba.resize(static_cast<size_t>(texture->Width * texture->Height * 4));
    const float border = 0.1f;
    for (int py = 0; py < texture->Height; ++py) {
        for (int px = 0; px < texture->Width; ++px) {
            const int kind = px / c_crateAtlasCell;
            // Sampling at the pixel's centre keeps u and v strictly inside 0..1 and the pictures
            // symmetric.
            const float u = (static_cast<float>(px % c_crateAtlasCell) + 0.5f) / c_crateAtlasCell;
            // Rows are stored top first.
            const float v = 1.0f - (static_cast<float>(py) + 0.5f) / c_crateAtlasCell;
            Color c(0.85f, 0.62f, 0.33f);  // planks
            // The frame is tested first, so a picture can't paint over it.
            if (u < border || u > 1.0f - border || v < border || v > 1.0f - border)
                c = Color(0.45f, 0.28f, 0.12f);  // frame
            else if (PictureCovers(kind, u, v))
                c = c_kinds[kind].Glow;
            uint8_t* out = &texture->Rgba[static_cast<size_t>((py * texture->Width + px) * 4)];
            // Rounds to the nearest step: 0.85 becomes 216.75 and is stored as 217. Components
            // must lie in 0..1, or the cast to a byte wraps.
            out[0] = static_cast<uint8_t>(std::lround(c.r * 255.0f));
            out[1] = static_cast<uint8_t>(std::lround(c.g * 255.0f));
            out[2] = static_cast<uint8_t>(std::lround(c.b * 255.0f));
            out[3] = 255;
        }
    }
    return texture;
}

// Gives the node its renderer, so callers that switch off shadows must do it after this call.
void AddMesh(GameObject& node, std::shared_ptr<engine::Mesh> mesh,
             std::vector<std::shared_ptr<engine::Material>> materials) {
    node.AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    node.AddComponent<engine::MeshRenderer>()->SetSharedMaterials(std::move(materials));
}

// The crate material is shared by every kind; only the offset stored in the Bonus tells the
// pictures apart.
std::unique_ptr<GameObject> BuildCrate(const CrateKind& kind,
                                       const std::shared_ptr<engine::Material>& crate) {
    auto root = std::make_unique<GameObject>(kind.Name);
    root->SetLayer(Layer("Bonus"));
    auto* bonus = root->AddComponent<Bonus>();
    bonus->m_poolId = kind.Id;
    bonus->m_takeParticle = kind.Particle;
    bonus->m_offset = CratePictureOffset(kind.Id);
    auto* trigger = root->AddComponent<engine::SphereCollider>();
    trigger->SetRadius(c_pickupRadius);
    trigger->SetIsTrigger(true);

    GameObject* halo = root->AddChild(Bonus::c_haloName);
    // The root is one unit up, so the disc goes down to -0.95. The remaining 0.05 keeps it from
    // lying in the same plane as the ground and flickering.
    halo->GetTransform()->SetLocalPosition(Vector3(0.0f, 0.05f - c_markerHeight, 0.0f));
    engine::MeshBuilder disc(std::string(kind.Name) + "Halo");
    disc.Disc(Math::Zero3, c_haloRadius, 24, true);
    AddMesh(*halo, disc.Build(),
            {engine::Material::Create(std::string(kind.Name) + "Glow", engine::MaterialKind::Particle,
                                      kind.Glow.WithAlpha(0.45f))});
    halo->GetComponent<engine::MeshRenderer>()->CastShadows = false;

    GameObject* content = root->AddChild(Bonus::c_crateName);
    content->GetTransform()->SetLocalPosition(Vector3(0.0f, c_crateHeight, 0.0f));
    engine::MeshBuilder box("Crate");
    box.Box(Math::Zero3, Vector3(c_crateSize));
    AddMesh(*content, box.Build(), {crate});
    return root;
}

std::unique_ptr<GameObject> BuildBullet() {
    auto root = std::make_unique<GameObject>("GunBullet");
    root->SetLayer(Layer("Bullet"));
    auto* bullet = root->AddComponent<GunBullet>();
    // Fast enough to outrun any car; 1.5 s covers the arena's width.
    bullet->m_speed = 60.0f;
    bullet->m_timeAlive = 1.5f;
    bullet->m_damage = 0.1f;
    auto* body = root->AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity, so forces don't bend the flight; the trigger collider detects
    // overlaps without pushing what it meets.
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    auto* trigger = root->AddComponent<engine::SphereCollider>();
    trigger->SetRadius(0.3f);
    trigger->SetIsTrigger(true);
    engine::MeshBuilder mesh("Bullet");
    // Longest along local z, the direction of flight. Its corners are about 0.26 from the centre,
    // inside the 0.3 trigger.
    mesh.Box(Math::Zero3, Vector3(0.12f, 0.12f, 0.5f));
    AddMesh(
        *root, mesh.Build(),
        {engine::Material::Create("BulletTracer", engine::MaterialKind::Unlit, Color(1.0f, 0.85f, 0.3f))});
    root->GetComponent<engine::MeshRenderer>()->CastShadows = false;

    auto* trail = root->AddChild("Trail")->AddComponent<engine::TrailRenderer>();
    // At speed 60 the streak is about 4.8 units long.
    trail->Time = 0.08f;
    trail->StartWidth = 0.12f;
    trail->EndWidth = 0.0f;
    trail->StartColor = Color(1.0f, 0.9f, 0.5f, 0.8f);
    trail->EndColor = Color(1.0f, 0.9f, 0.5f, 0.0f);
    trail->RenderMaterial = engine::Material::Create("BulletTrail", engine::MaterialKind::Particle);
    return root;
}

std::unique_ptr<GameObject> BuildBall() {
    // A unit sphere scaled to the ball's diameter: half the local y scale is its radius.
    constexpr float diameter = 1.6f;
    auto root = std::make_unique<GameObject>("WreckingBall");
    root->GetTransform()->SetLocalScale(Vector3(diameter));
    auto* ball = root->AddComponent<WreckingBall>();
    ball->m_damage = 2.0f;
    auto* body = root->AddComponent<engine::Rigidbody>();
    body->SetMass(60.0f);
    body->SetDrag(0.3f);
    body->SetAngularDrag(0.5f);
    auto* collider = root->AddComponent<engine::SphereCollider>();
    // In local units: the root's scale of 1.6 makes it 0.8 in the world. The mesh below uses the
    // same 0.5, so look and collision match.
    collider->SetRadius(0.5f);
    collider->SetBounciness(0.2f);
    // Slack while within 4.5 units of the car's rear bumper; beyond, a stiff pull with damping so the
    // ball trails the car instead of bouncing on the chain.
    auto* joint = root->AddComponent<engine::SpringJoint>();
    joint->ConnectedAnchor = Vector3(0.0f, 0.4f, -1.9f);
    joint->Spring = 600.0f;
    joint->Damper = 60.0f;
    joint->MinDistance = 0.0f;
    joint->MaxDistance = 4.5f;
    auto* chain = root->AddComponent<engine::LineRenderer>();
    // World coordinates keep the chain's ends independent of the ball's own rolling and scale.
    chain->UseWorldSpace = true;
    chain->StartWidth = 0.12f;
    chain->EndWidth = 0.12f;
    chain->StartColor = Color(0.35f, 0.35f, 0.38f);
    chain->EndColor = Color(0.35f, 0.35f, 0.38f);
    chain->RenderMaterial = engine::Material::Create("Chain", engine::MaterialKind::Unlit, Color::White());

    engine::MeshBuilder mesh("WreckingBall");
    mesh.UvSphere(Math::Zero3, 0.5f, 14, 10);
    AddMesh(*root, mesh.Build(),
            {engine::Material::Create("BallIron", engine::MaterialKind::Lit, Color(0.18f, 0.18f, 0.2f))});
    return root;
}

// Builds only when the name is not registered yet, so repeated calls reuse the first tree. The
// returned pointer doesn't own anything: the template stays with the world. The built root must
// carry a Poolable component, since that is what the pool item refers to.
template <typename Build>
Vosk::Tools::Pool::Poolable* TemplateOf(engine::World& world, const std::string& name, Build&& build) {
    if (!world.GetTemplate(name)) world.RegisterTemplate(name, build());
    return world.GetTemplate(name)->GetComponent<Vosk::Tools::Pool::Poolable>();
}

}  // namespace

const std::vector<std::string>& CrateBonusIds() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (const CrateKind& kind : c_kinds)
            out.emplace_back(kind.Id);
        return out;
    }();
    return ids;
}

// Offset of a kind's cell as a fraction of the atlas width: the third of five rows gives 2 / 5 =
// 0.4.
engine::Vector2 CratePictureOffset(const std::string& bonusId) {
    for (int i = 0; i < c_kindCount; ++i) {
        if (bonusId == c_kinds[i].Id) return engine::Vector2(static_cast<float>(i) / c_kindCount, 0.0f);
    }
    // An unknown id ends up with offset 0, which is the first cell, the repair cross.
    engine::Log::Warning("[BonusTemplates] No crate picture for " + bonusId);
    return engine::Vector2(0.0f);
}

std::shared_ptr<const engine::Texture> CrateAtlas() {
    static const std::shared_ptr<const engine::Texture> atlas = BuildAtlas();
    return atlas;
}

std::vector<Vosk::Tools::Pool::PoolItem> BuildBonusPoolItems(engine::World& world) {
    // The layer names come with the physics settings.
    world.GetSystem<engine::PhysicsSystem>();
    // One material for every crate: each crate picks its cell of the atlas by a per-renderer offset.
    auto crate = engine::Material::Create("BonusCrate", engine::MaterialKind::Lit);
    crate->MainTexture = CrateAtlas();
    // Shrinks a face's 0..1 coordinates to one cell, 0.2 wide with five kinds; adding the offset
    // 0.4 then shows 0.4 to 0.6.
    crate->TextureScale = engine::Vector2(1.0f / c_kindCount, 1.0f);

    std::vector<Vosk::Tools::Pool::PoolItem> items;
    for (const CrateKind& kind : c_kinds) {
        // The lambda runs, if at all, before TemplateOf returns, so capturing the loop variable by
        // reference is fine. The "pool_" names must stay distinct from the two below, or a crate's
        // template would be handed out in their place.
        items.push_back(
            {TemplateOf(world, std::string("pool_") + kind.Id, [&] { return BuildCrate(kind, crate); }),
             c_poolCrateAmount});
    }
    items.push_back({TemplateOf(world, "pool_gun_bullet", &BuildBullet), c_poolBulletAmount});
    items.push_back({TemplateOf(world, "pool_wrecking_ball", &BuildBall), c_poolBallAmount});
    return items;
}
