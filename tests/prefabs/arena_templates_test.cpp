/*
 * Holds the arena templates to a hand-written table of radii, wall and opening headings and fall
 * points. Most tests take one row at a time: they place the arena, step the world so that its
 * colliders can be hit, probe it with rays or dropped balls, and destroy it before the next row,
 * since a copy left standing would answer the next arena's rays. Headings are degrees from +x
 * towards +z, turned into points and directions by one shared helper. The batching and atmosphere
 * tests look at render state instead, and prepare the render settings before an arena is placed.
 */
#include "prefabs/arenas/arena_templates.h"

#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "bonuses/bonus_spawn.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "game/arena.h"
#include "prefabs/arenas/arena_atmosphere.h"
#include "scenery/reverse_normals.h"
#include "scenery/skybox.h"
#include "support/test_world.h"

namespace {

using engine::GameObject;
using engine::Vector3;
namespace Math = engine::Math;

// What each arena promises to the game, written down independently of how it is built.
struct ArenaCase {
    const char* Id;
    // Compared with the Arena component's own value and also used as the distance at which a ray
    // must meet the wall.
    float Radius;
    float SpawnRadius;
    // A heading (degrees from +x) where the wall stands, and one through an opening; none when the arena
    // has no wall.
    std::optional<float> WallHeading;
    // Read without a check whenever WallHeading is set, so a row must give both headings or
    // neither.
    std::optional<float> OpeningHeading;
    // A point past the rim (through an opening where there is a wall) from which a dropped ball falls away.
    Vector3 FallPoint;
};

// Each fall point lies on the row's opening heading, beyond the radius. The crater's (97, 56) is
// about 112 m out at 30 degrees, 22 m past its radius of 90; the pit's is 122 m out at 180
// degrees, 12 m past 110.
const ArenaCase c_arenas[] = {
    {"arena_bowl", 70.0f, 56.0f, 90.0f, 0.0f, {82.0f, 3.0f, 0.0f}},
    {"arena_crater", 90.0f, 72.0f, 0.0f, 30.0f, {97.0f, 3.0f, 56.0f}},
    {"arena_plateau", 100.0f, 80.0f, 45.0f, 90.0f, {0.0f, 3.0f, 140.0f}},
    {"arena_pit", 110.0f, 88.0f, 270.0f, 180.0f, {-122.0f, 3.0f, 0.0f}},
};

// OnCircle(56, 270) is (0, 0, -56). With radius 1 and the default y it yields a horizontal unit
// vector, which the wall test uses as its ray direction.
Vector3 OnCircle(float radius, float degrees, float y = 0.0f) {
    const float a = degrees * Math::Deg2Rad;
    return Vector3(std::cos(a) * radius, y, std::sin(a) * radius);
}

class ArenaTemplatesTest : public derby::test::WorldTest {
protected:
    // Registers the templates, places one copy and lets its colliders reach the physics world.
    GameObject* Place(const std::string& id) {
        RegisterArenaTemplates(World());
        GameObject* tmpl = World().GetTemplate(id);
        // An unregistered id comes back as null, so the calling test can fail with the arena's
        // name instead of crashing here.
        if (!tmpl) return nullptr;
        GameObject* arena = World().Instantiate(*tmpl);
        StepSeconds(0.1f);
        return arena;
    }

    // Raycast filters by a bit per layer, not by the layer's index: index 3 becomes the mask 8.
    unsigned Mask(const char* layer) const { return 1u << engine::LayerMask::NameToLayer(layer); }

    // Ground height the way the cars manager measures it: a ray from 100 m above, 200 m long, "Ground" only.
    std::optional<float> GroundHeight(float x, float z) {
        // The ray ends at y = -100. A miss returns nullopt and not 0, because 0 is a real height
        // here, that of the flat floor on the start circle.
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast({x, 100.0f, z}, Math::Down, 200.0f, Mask("Ground"), hit))
            return std::nullopt;
        return hit.Point.y;
    }

    // The given point is the ball's centre. With a radius of 0.5, a ball at rest on ground at
    // height 0 therefore has y = 0.5. The caller destroys the ball.
    GameObject* DropBall(const Vector3& at) {
        GameObject* ball = World().CreateGameObject("Ball");
        ball->SetLayer(engine::LayerMask::NameToLayer("CarSphere"));
        ball->GetTransform()->SetPosition(at);
        ball->AddComponent<engine::Rigidbody>()->SetMass(1.0f);
        ball->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
        return ball;
    }
};

TEST_F(ArenaTemplatesTest, EveryLevelArenaIsRegisteredWithItsRadii) {
    RegisterArenaTemplates(World());
    // Comparing the counts makes a newly added arena fail here until it gets a row in the table.
    ASSERT_EQ(ArenaTemplateIds().size(), std::size(c_arenas));
    for (const ArenaCase& c : c_arenas) {
        GameObject* tmpl = World().GetTemplate(c.Id);
        ASSERT_NE(tmpl, nullptr) << c.Id;
        // A template is only the pattern for copies and must not itself take part in the scene.
        EXPECT_FALSE(tmpl->IsInScene()) << c.Id;
        auto* arena = tmpl->GetComponent<Arena>();
        ASSERT_NE(arena, nullptr) << c.Id;
        EXPECT_FLOAT_EQ(arena->Radius(), c.Radius) << c.Id;
        EXPECT_FLOAT_EQ(arena->SpawnRadius(), c.SpawnRadius) << c.Id;
        EXPECT_LT(arena->SpawnRadius(), arena->Radius()) << c.Id;
    }
    // Checked after all rows, so an error logged while building any of the templates fails the
    // test.
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 0u);
}

// A failed build has two signs, a null result and a logged error that names the id, and both are
// required.
TEST_F(ArenaTemplatesTest, UnknownIdBuildsNothingAndSaysSo) {
    EXPECT_EQ(BuildArenaTemplate(World(), "arena_moon"), nullptr);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "arena_moon"));
}

TEST_F(ArenaTemplatesTest, SpawnCircleAndOriginStandOnGround) {
    for (const ArenaCase& c : c_arenas) {
        GameObject* arena = Place(c.Id);
        ASSERT_NE(arena, nullptr) << c.Id;
        // Every heading a field of up to twenty cars can start at, and more.
        for (int i = 0; i < 72; ++i) {
            // 72 steps of 5 degrees go once round the circle, so the headings of the openings are
            // covered too.
            const Vector3 p = OnCircle(c.SpawnRadius, 5.0f * i);
            engine::RaycastHit hit;
            ASSERT_TRUE(engine::Physics::Raycast({p.x, 100.0f, p.z}, Math::Down, 200.0f, Mask("Ground"), hit))
                << c.Id << " heading " << 5 * i;
            EXPECT_EQ(hit.Collider->GetGameObject()->GetLayer(), engine::LayerMask::NameToLayer("Ground"));
            EXPECT_NEAR(hit.Point.y, 0.0f, 0.05f) << c.Id << " heading " << 5 * i << ": start on the flat";
        }
        // The middle may carry a raised feature, so its height is only held between 0 and 3 m,
        // whereas the start circle has to be flat.
        const std::optional<float> centre = GroundHeight(0.0f, 0.0f);
        ASSERT_TRUE(centre) << c.Id;
        EXPECT_GE(*centre, 0.0f) << c.Id;
        EXPECT_LE(*centre, 3.0f) << c.Id;
        World().DestroyImmediate(arena);
    }
}

TEST_F(ArenaTemplatesTest, BonusSpawnPointsLieInsideTheRingAboveGround) {
    for (const ArenaCase& c : c_arenas) {
        GameObject* arena = Place(c.Id);
        ASSERT_NE(arena, nullptr) << c.Id;
        const std::vector<BonusSpawn*> spawns = arena->GetComponentsInChildren<BonusSpawn>();
        EXPECT_GE(spawns.size(), 6u) << c.Id;
        for (BonusSpawn* spawn : spawns) {
            const Vector3 p = spawn->GetTransform()->GetPosition();
            // Only the distance in the ground plane counts; a spawn point's height must not push
            // it out of the ring.
            EXPECT_LT(std::hypot(p.x, p.z), c.SpawnRadius) << c.Id;
            const std::optional<float> ground = GroundHeight(p.x, p.z);
            ASSERT_TRUE(ground) << c.Id;
            // The metre is measured from the ground directly below, so a point on a bump has to
            // rise with it: over ground at 2 m it must be at 3 m, give or take 5 cm.
            EXPECT_NEAR(p.y - *ground, 1.0f, 0.05f) << c.Id << " at " << p.x << "," << p.z;
        }
        World().DestroyImmediate(arena);
    }
}

TEST_F(ArenaTemplatesTest, WallsStandInLayerWallAndOpeningsAreOpen) {
    for (const ArenaCase& c : c_arenas) {
        GameObject* arena = Place(c.Id);
        ASSERT_NE(arena, nullptr) << c.Id;
        const unsigned wall = Mask("Wall");
        // Looking outward from three quarters of the radius, beyond the features of the middle.
        auto from = [&](float heading) { return OnCircle(0.75f * c.Radius, heading, 0.8f); };
        engine::RaycastHit hit;
        if (c.WallHeading) {
            ASSERT_TRUE(engine::Physics::Raycast(from(*c.WallHeading), OnCircle(1.0f, *c.WallHeading),
                                                 c.Radius, wall, hit))
                << c.Id;
            // The ray starts at three quarters of the radius, so a quarter is left to the wall.
            // For the bowl it starts at 52.5 m and must hit after 17.5 m.
            EXPECT_NEAR(hit.Distance, 0.25f * c.Radius, 0.5f) << c.Id;
            // The ray is a full radius long and so reaches 1.75 radii from the centre. In the bowl
            // nothing in layer Wall may stand on the opening's heading between 52.5 m and 122.5 m.
            EXPECT_FALSE(engine::Physics::Raycast(from(*c.OpeningHeading), OnCircle(1.0f, *c.OpeningHeading),
                                                  c.Radius, wall, hit))
                << c.Id << ": the opening is open";
        } else {
            for (int i = 0; i < 36; ++i)
                EXPECT_FALSE(
                    engine::Physics::Raycast(from(10.0f * i), OnCircle(1.0f, 10.0f * i), 200.0f, wall, hit))
                    << c.Id << " heading " << 10 * i;
        }
        World().DestroyImmediate(arena);
    }
}

TEST_F(ArenaTemplatesTest, ABallPastTheRimFallsBelowTheDeathHeightWhileOneOnTheStartCircleStays) {
    for (const ArenaCase& c : c_arenas) {
        GameObject* arena = Place(c.Id);
        ASSERT_NE(arena, nullptr) << c.Id;
        // Checked before the drop, so that ground under the fall point is reported as such and not
        // only as a ball that failed to fall.
        EXPECT_FALSE(GroundHeight(c.FallPoint.x, c.FallPoint.z))
            << c.Id << ": no ground under the fall point";
        GameObject* falling = DropBall(c.FallPoint);
        // Heading 270 is the point (0, 0, -SpawnRadius). The ball starts half a metre clear of the
        // floor and has to settle on it.
        GameObject* resting = DropBall(OnCircle(c.SpawnRadius, 270.0f, 1.0f));
        // Long enough for the fall: under 9.81 m/s2 five seconds of free fall cover about 122 m,
        // which takes a ball from y = 3 to about -120.
        StepSeconds(5.0f);
        EXPECT_LT(falling->GetTransform()->GetPosition().y, -100.0f) << c.Id;
        EXPECT_NEAR(resting->GetTransform()->GetPosition().y, 0.5f, 0.1f) << c.Id;
        World().DestroyImmediate(falling);
        World().DestroyImmediate(resting);
        World().DestroyImmediate(arena);
    }
}

TEST_F(ArenaTemplatesTest, OutsideSceneryIsBatchedAndTheSkyTurnsInsideOut) {
    // Has to be on before any arena is instantiated, because the outer scenery is combined when
    // the arena starts.
    World().GetSystem<engine::RenderSystem>().Settings.RuntimeStaticBatching = true;
    for (const ArenaCase& c : c_arenas) {
        // The comma operator registers the templates first and only then looks one up, all within
        // the initializer.
        GameObject* tmpl = (RegisterArenaTemplates(World()), World().GetTemplate(c.Id));
        ASSERT_NE(tmpl, nullptr) << c.Id;
        // The outer scenery has many meshes, among them the land polygon from the hull mesher (a fan).
        engine::Transform* outside = tmpl->GetTransform()->Find("Outside");
        ASSERT_NE(outside, nullptr) << c.Id;
        EXPECT_EQ(outside->GetParent(), tmpl->GetTransform()) << c.Id << ": a direct child";
        EXPECT_GE(outside->GetGameObject()->GetComponentsInChildren<engine::MeshRenderer>(true).size(), 10u)
            << c.Id;
        engine::Transform* apron = outside->Find("Apron");
        ASSERT_NE(apron, nullptr) << c.Id;
        const auto& apronMesh = apron->GetGameObject()->GetComponent<engine::MeshFilter>()->GetSharedMesh();
        // A fan over n corners has n - 2 triangles, so 12 vertices give 10. The equality also
        // rules out duplicated vertices.
        EXPECT_EQ(apronMesh->TriangleCount(), apronMesh->Vertices.size() - 2) << c.Id;

        GameObject* arena = World().Instantiate(*tmpl);
        StepFrame();
        // The arena's start combined the outer scenery: new batch children, the originals switched off.
        engine::Transform* placedOutside = arena->GetTransform()->Find("Outside");
        // Only direct children of Outside are counted, so the batches must be attached there and
        // not deeper down or at the arena's root.
        int combined = 0;
        for (int i = 0; i < placedOutside->ChildCount(); ++i)
            combined +=
                placedOutside->GetChild(i)->GetGameObject()->GetName().starts_with("Combined Mesh") ? 1 : 0;
        EXPECT_GT(combined, 0) << c.Id;
        // An original left enabled would be drawn a second time on top of its batch.
        EXPECT_FALSE(
            placedOutside->Find("Apron")->GetGameObject()->GetComponent<engine::MeshRenderer>()->IsEnabled())
            << c.Id;

        engine::Transform* sky = arena->GetTransform()->Find("Sky");
        ASSERT_NE(sky, nullptr) << c.Id;
        EXPECT_NE(sky->GetGameObject()->GetComponent<Skybox>(), nullptr) << c.Id;
        ASSERT_NE(sky->GetGameObject()->GetComponent<ReverseNormals>(), nullptr) << c.Id;
        engine::Mesh* dome = sky->GetGameObject()->GetComponent<engine::MeshFilter>()->GetMesh();
        ASSERT_NE(dome, nullptr) << c.Id;
        // Vertices are measured from the dome's own origin, so a negative dot product means that
        // the normal points back to it. The vertex (0, 1, 0) with normal (0, -1, 0) gives -1 and
        // counts; a normal at a right angle gives 0 and does not.
        size_t inward = 0;
        for (size_t i = 0; i < dome->Vertices.size(); ++i)
            inward += Math::Dot(dome->Normals[i], dome->Vertices[i]) < 0.0f ? 1 : 0;
        EXPECT_EQ(inward, dome->Vertices.size()) << c.Id << ": every normal faces the centre";
        World().DestroyImmediate(arena);
    }
}

TEST_F(ArenaTemplatesTest, EachArenaBringsItsOwnAir) {
    auto& render = World().GetSystem<engine::RenderSystem>();
    std::set<std::string> fogs;
    for (const ArenaCase& c : c_arenas) {
        // Reset on every pass, so the values read below can only come from this arena and not from
        // the one before it.
        render.Settings = engine::RenderSettings{};
        GameObject* arena = Place(c.Id);
        ASSERT_NE(arena, nullptr) << c.Id;
        const auto* air = arena->GetComponent<ArenaAtmosphere>();
        ASSERT_NE(air, nullptr) << c.Id;
        EXPECT_EQ(render.Settings.FogColor, air->m_fogColor) << c.Id;
        EXPECT_EQ(render.Settings.SkyTopColor, air->m_skyTop) << c.Id;
        // The far rim is up to one diameter away from a car at the near rim, so for the bowl the
        // fog must end beyond 140 m.
        EXPECT_GT(render.Settings.FogEnd, c.Radius * 2.0f) << c.Id << ": the far rim stays in view";
        // The set drops duplicates, so two arenas with the same fog colour leave it smaller than
        // the table and fail the final check.
        fogs.insert(render.Settings.FogColor.ToHex());
        World().DestroyImmediate(arena);
    }
    EXPECT_EQ(fogs.size(), std::size(c_arenas)) << "every arena has its own horizon";
}

TEST_F(ArenaTemplatesTest, NothingSolidReachesPastTheFloorsFootprintBelowIt) {
    // Bumps are the caps of large sunk spheres: their hidden parts must stay above the floor's footprint,
    // where no falling car can meet them. Whatever lies past the footprint must be visible scenery or a
    // tier of its own, never a hidden flank.
    for (const ArenaCase& c : c_arenas) {
        GameObject* arena = Place(c.Id);
        ASSERT_NE(arena, nullptr) << c.Id;
        auto* floor =
            arena->GetTransform()->Find("Floor")->GetGameObject()->GetComponent<engine::BoxCollider>();
        ASSERT_NE(floor, nullptr) << c.Id;
        // Half the width along x is used as the limit for z as well, which relies on the floor
        // being square.
        const float half = floor->GetSize().x * 0.5f;
        for (auto* sphere : arena->GetComponentsInChildren<engine::SphereCollider>()) {
            // Spheres in other layers are not part of the ground and are left out.
            if (sphere->GetGameObject()->GetLayer() != engine::LayerMask::NameToLayer("Ground")) continue;
            const Vector3 centre = sphere->GetWorldCenter();
            // Tests the sphere's full radius at its widest, even where that part is sunk. A centre
            // at x = 30, z = -40 with radius 25 reaches 65 m, which must not exceed half the
            // floor's width.
            EXPECT_LE(std::max(std::abs(centre.x), std::abs(centre.z)) + sphere->GetRadius(), half)
                << c.Id << " " << sphere->GetGameObject()->GetName();
        }
        World().DestroyImmediate(arena);
    }
}

}  // namespace
