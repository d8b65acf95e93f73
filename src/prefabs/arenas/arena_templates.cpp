#include "prefabs/arenas/arena_templates.h"

#include <cmath>

#include "engine/base/log.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/world.h"
#include "prefabs/arenas/arena_parts.h"

using engine::Color;
using engine::GameObject;
using engine::Vector3;
namespace Math = engine::Math;

namespace {
// Sky dome radius: inside the cameras' far plane, outside the distant hills.
constexpr float c_skyRadius = 190.0f;
// Height of the land far below the rings (the arenas stand on cliffs above it).
constexpr float c_landY = -40.0f;

Vector3 OnCircle(float radius, float degrees, float y = 0.0f) {
    const float a = degrees * Math::Deg2Rad;
    return Vector3(std::cos(a) * radius, y, std::sin(a) * radius);
}

std::vector<Vector3> Ring(float radius, int count, float firstDegrees, float y = 0.0f) {
    std::vector<Vector3> points;
    for (int i = 0; i < count; ++i)
        points.push_back(OnCircle(radius, firstDegrees + 360.0f * i / count, y));
    return points;
}

// Desert bowl: the smallest ring, fully walled but for two openings over the cliff.
std::unique_ptr<GameObject> BuildBowl(engine::World& world) {
    const float R = 70.0f;
    ArenaBuilder a(world, "arena_bowl", R, 0.8f * R);
    FloorStyle floor;
    floor.HalfSize = R + 4.0f;  // the openings give onto 4 m of floor, then the drop
    floor.TileSize = 7.0f;
    floor.SkirtDepth = -c_landY;
    floor.TileA = Color(0.87f, 0.56f, 0.31f);
    floor.TileB = Color(0.80f, 0.49f, 0.26f);
    floor.Skirt = Color(0.62f, 0.36f, 0.20f);
    floor.Marking = Color(0.98f, 0.93f, 0.80f);
    a.Floor(floor);
    a.WallRing(R, 1.6f, 1.2f, 40, {{0.0f, 24.0f}, {180.0f, 24.0f}}, Color(0.82f, 0.16f, 0.12f),
               Color(0.96f, 0.94f, 0.88f));
    const Color bump(0.74f, 0.44f, 0.22f);
    for (int i = 0; i < 6; ++i) {
        const Vector3 p = OnCircle(32.0f, 30.0f + 60.0f * i);
        a.Bump("Bump" + std::to_string(i), p.x, p.z, 4.8f, 0.3f, 0.0f, bump);
    }
    std::vector<Vector3> spawns = Ring(45.0f, 6, 0.0f);
    spawns.push_back(OnCircle(16.0f, 90.0f));
    spawns.push_back(OnCircle(16.0f, 270.0f));
    a.BonusSpawns(spawns);
    a.Sky(c_skyRadius, Color(0.98f, 0.84f, 0.62f), Color(0.36f, 0.56f, 0.86f), Color(1.0f, 0.97f, 0.92f),
          1.2f);

    // Around: desert land and mesas, stands in the four corners behind the wall, lamps and tyres.
    a.Apron(c_skyRadius + 10.0f, c_landY, 20, Color(0.86f, 0.64f, 0.40f));
    a.HillRing(14, 120.0f, 165.0f, c_landY, 35.0f, 70.0f, Color(0.72f, 0.38f, 0.22f),
               Color(0.80f, 0.47f, 0.27f), 11u);
    const Color standWood(0.55f, 0.42f, 0.32f), roof(0.85f, 0.2f, 0.15f);
    for (float heading : {45.0f, 135.0f, 225.0f, 315.0f})
        a.Stand(heading, 78.0f, 0.0f, 0.0f, 22.0f, standWood, roof);
    for (float heading : {14.0f, -14.0f, 166.0f, 194.0f})
        a.TyreStack(OnCircle(72.6f, heading), 4, Color(0.12f, 0.12f, 0.12f));
    for (int i = 0; i < 8; ++i)
        a.LampPost(OnCircle(73.5f, 22.5f + 45.0f * i), 9.0f, Color(0.3f, 0.3f, 0.32f),
                   Color(1.0f, 0.95f, 0.7f));
    for (float heading : {30.0f, 60.0f, 120.0f, 150.0f, 210.0f, 240.0f, 300.0f, 330.0f})
        a.Tree(OnCircle(78.0f + 4.0f * ArenaBuilder::Hash01(static_cast<uint32_t>(heading)), heading), 4.5f,
               Color(0.35f, 0.5f, 0.2f), Color(0.3f, 0.55f, 0.25f));
    for (float heading : {5.0f, 175.0f})
        a.Rock(OnCircle(96.0f, heading + 40.0f, 0.5f), 2.5f, Color(0.66f, 0.42f, 0.26f));
    return a.Finish();
}

// Volcanic crater: a low basalt lip with four breaches, a dome in the middle, a ring of launch ramps,
// a boulder rim outside.
std::unique_ptr<GameObject> BuildCrater(engine::World& world) {
    const float R = 90.0f;
    ArenaBuilder a(world, "arena_crater", R, 0.8f * R);
    FloorStyle floor;
    floor.HalfSize = R + 2.0f;
    floor.TileSize = 9.0f;
    floor.SkirtDepth = -c_landY;
    floor.TileA = Color(0.18f, 0.17f, 0.19f);
    floor.TileB = Color(0.26f, 0.24f, 0.25f);
    floor.Skirt = Color(0.16f, 0.12f, 0.12f);
    floor.Marking = Color(1.0f, 0.45f, 0.10f);
    a.Floor(floor);
    // Without a lip, cars at top speed slide off the rim in every turn and a round is over in seconds;
    // four breaches between the boulders outside keep the drop in play.
    a.WallRing(R, 1.2f, 1.5f, 48, {{30.0f, 24.0f}, {120.0f, 24.0f}, {210.0f, 24.0f}, {300.0f, 24.0f}},
               Color(0.20f, 0.18f, 0.18f), Color(1.0f, 0.45f, 0.10f));
    a.Bump("Dome", 0.0f, 0.0f, 11.5f, 0.8f, 0.0f, Color(0.34f, 0.20f, 0.17f));
    for (int i = 0; i < 8; ++i) {
        const float heading = 22.5f + 45.0f * i;
        const Vector3 p = OnCircle(48.0f, heading);
        // Rising toward the centre: a car coming in from the rim is thrown over the dome, not off the edge.
        a.Ramp("Ramp" + std::to_string(i), p.x, p.z, heading + 180.0f, 8.0f, 12.0f, 1.8f, 0.0f,
               Color(1.0f, 0.52f, 0.1f), Color(0.30f, 0.27f, 0.27f));
    }
    for (int i = 0; i < 12; ++i)
        a.PropBoulder("Boulder" + std::to_string(i), OnCircle(R + 4.0f, 15.0f + 30.0f * i, 1.5f), 4.0f,
                      Color(0.22f, 0.20f, 0.20f));
    std::vector<Vector3> spawns = Ring(30.0f, 8, 0.0f);
    spawns.push_back(OnCircle(62.0f, 90.0f));
    spawns.push_back(OnCircle(62.0f, 270.0f));
    a.BonusSpawns(spawns);
    a.Sky(c_skyRadius, Color(0.78f, 0.36f, 0.24f), Color(0.12f, 0.08f, 0.18f), Color(0.38f, 0.32f, 0.32f),
          0.8f);

    // Around: a lava sea far below, black volcanoes, stands on rock pillars across the chasm.
    a.Apron(c_skyRadius + 10.0f, c_landY, 20, Color(0.90f, 0.30f, 0.05f));
    a.HillRing(12, 125.0f, 165.0f, c_landY, 45.0f, 85.0f, Color(0.12f, 0.10f, 0.10f),
               Color(0.22f, 0.15f, 0.12f), 23u);
    for (float heading : {90.0f, 270.0f})
        a.Stand(heading, R + 10.0f, 0.0f, c_landY, 26.0f, Color(0.3f, 0.28f, 0.28f),
                Color(0.95f, 0.45f, 0.1f));
    for (int i = 0; i < 4; ++i) {
        const float heading = 45.0f + 90.0f * i;
        a.Rock(OnCircle(112.0f, heading - 6.0f, 0.8f), 3.5f, Color(0.15f, 0.13f, 0.13f));
        a.Rock(OnCircle(118.0f, heading + 5.0f, 0.6f), 2.5f, Color(0.25f, 0.18f, 0.15f));
        a.LampPost(OnCircle(106.0f, heading), 8.0f, Color(0.2f, 0.2f, 0.2f), Color(1.0f, 0.25f, 0.1f));
    }
    return a.Finish();
}

// Green plateau: wall arcs on the diagonals, a deck with two ramps in the middle, and two terraces
// stepping down at the rim before the cliff.
std::unique_ptr<GameObject> BuildPlateau(engine::World& world) {
    const float R = 100.0f;
    ArenaBuilder a(world, "arena_plateau", R, 0.8f * R);
    FloorStyle floor;
    floor.HalfSize = R;
    floor.Thickness = 3.0f;
    floor.SkirtDepth = 3.0f;
    floor.SkinSides = true;  // the first terrace drives up to it
    floor.TileSize = 10.0f;
    floor.TileA = Color(0.38f, 0.64f, 0.31f);
    floor.TileB = Color(0.33f, 0.57f, 0.27f);
    floor.Skirt = Color(0.46f, 0.34f, 0.21f);
    floor.Marking = Color(0.97f, 0.97f, 0.93f);
    a.Floor(floor);
    a.Slab("Terrace1", R + 14.0f, R, -3.5f, 3.0f, Color(0.30f, 0.52f, 0.25f), Color(0.34f, 0.58f, 0.28f),
           Color(0.46f, 0.34f, 0.21f), true);
    a.Slab("Terrace2", R + 28.0f, R + 14.0f, -7.0f, -c_landY - 7.0f, Color(0.26f, 0.46f, 0.22f),
           Color(0.30f, 0.50f, 0.24f), Color(0.42f, 0.31f, 0.19f), false);
    a.WallRing(R, 1.4f, 1.0f, 48, {{0.0f, 26.0f}, {90.0f, 26.0f}, {180.0f, 26.0f}, {270.0f, 26.0f}},
               Color(0.96f, 0.96f, 0.92f), Color(0.16f, 0.32f, 0.72f));
    // The terraces are the cliff's first steps: no car climbs the 3.5 m back to the floor, so a car that
    // drops onto one is out, as if it had fallen all the way (stranded there it would keep a round from
    // ever ending).
    a.FallHeight(-2.5f);
    a.Platform("Deck", 0.0f, 0.0f, 8.0f, 2.5f, Color(0.95f, 0.82f, 0.25f), Color(0.55f, 0.45f, 0.3f), false,
               true);
    a.Ramp("RampEast", 14.0f, 0.0f, 180.0f, 10.0f, 12.0f, 2.5f, 0.0f, Color(0.95f, 0.82f, 0.25f),
           Color(0.5f, 0.42f, 0.3f));
    a.Ramp("RampWest", -14.0f, 0.0f, 0.0f, 10.0f, 12.0f, 2.5f, 0.0f, Color(0.95f, 0.82f, 0.25f),
           Color(0.5f, 0.42f, 0.3f));
    for (int i = 0; i < 4; ++i) {
        const Vector3 p = OnCircle(55.0f, 45.0f + 90.0f * i);
        a.Bump("Bump" + std::to_string(i), p.x, p.z, 5.0f, 0.3f, 0.0f, Color(0.42f, 0.66f, 0.32f));
    }
    std::vector<Vector3> spawns = Ring(40.0f, 6, 0.0f);
    spawns.push_back(Vector3(0.0f, 2.5f, 0.0f));
    spawns.push_back(OnCircle(70.0f, 90.0f));
    spawns.push_back(OnCircle(70.0f, 270.0f));
    a.BonusSpawns(spawns);
    a.Sky(c_skyRadius, Color(0.82f, 0.90f, 0.98f), Color(0.25f, 0.50f, 0.90f), Color(1.0f, 1.0f, 1.0f), 1.5f);

    // Around: a green valley, rolling hills, trees and stands in the walled corners.
    a.Apron(c_skyRadius + 10.0f, c_landY, 20, Color(0.30f, 0.50f, 0.25f));
    a.HillRing(16, 150.0f, 178.0f, c_landY, 25.0f, 55.0f, Color(0.28f, 0.52f, 0.26f),
               Color(0.36f, 0.60f, 0.30f), 37u);
    for (float heading : {45.0f, 225.0f})
        a.Stand(heading, R + 6.0f, 0.0f, 0.0f, 26.0f, Color(0.85f, 0.85f, 0.82f), Color(0.2f, 0.45f, 0.8f));
    for (float heading : {135.0f, 315.0f}) {
        for (int k = 0; k < 5; ++k) {
            const float d = R + 8.0f + 6.0f * k, h = heading + (k % 2 ? 8.0f : -8.0f);
            a.Tree(OnCircle(d, h), 6.0f + 2.0f * ArenaBuilder::Hash01(static_cast<uint32_t>(k + heading)),
                   Color(0.42f, 0.28f, 0.16f), Color(0.16f, 0.42f, 0.18f));
        }
    }
    for (float heading : {30.0f, 60.0f, 120.0f, 150.0f, 210.0f, 240.0f, 300.0f, 330.0f})
        a.LampPost(OnCircle(R + 2.5f, heading), 10.0f, Color(0.85f, 0.85f, 0.85f), Color(1.0f, 1.0f, 0.85f));
    for (float heading : {40.0f, 50.0f, 220.0f, 230.0f})
        a.TyreStack(OnCircle(R + 2.0f, heading), 3, Color(0.1f, 0.1f, 0.1f));
    return a.Finish();
}

// Industrial pit: the widest ring, a high hazard wall with three breaches, bumps, concrete blocks and a
// steel centre plate.
std::unique_ptr<GameObject> BuildPit(engine::World& world) {
    const float R = 110.0f;
    ArenaBuilder a(world, "arena_pit", R, 0.8f * R);
    FloorStyle floor;
    floor.HalfSize = R + 3.0f;
    floor.TileSize = 10.0f;
    floor.SkirtDepth = -c_landY;
    floor.TileA = Color(0.53f, 0.54f, 0.56f);
    floor.TileB = Color(0.45f, 0.46f, 0.48f);
    floor.Skirt = Color(0.30f, 0.30f, 0.32f);
    floor.Marking = Color(0.98f, 0.80f, 0.10f);
    a.Floor(floor);
    // Breaches east, north and west (never behind the player's start at the south).
    a.WallRing(R, 3.2f, 1.5f, 56, {{0.0f, 16.0f}, {90.0f, 16.0f}, {180.0f, 16.0f}},
               Color(0.96f, 0.76f, 0.10f), Color(0.13f, 0.13f, 0.13f));
    for (int i = 0; i < 8; ++i) {
        const Vector3 p = OnCircle(62.0f, 22.5f + 45.0f * i);
        a.Bump("Bump" + std::to_string(i), p.x, p.z, 5.5f, 0.35f, 0.0f, Color(0.36f, 0.37f, 0.39f));
    }
    for (int i = 0; i < 6; ++i) {
        const float heading = 60.0f * i;
        a.PropBox("Block" + std::to_string(i), OnCircle(36.0f, heading, 0.7f), Vector3(5.0f, 1.4f, 1.6f),
                  heading, Color(0.70f, 0.70f, 0.68f));
    }
    // The centre plate: a steel hexagon decal (hull-mesher outline) with a yellow hexagon inside.
    std::vector<Vector3> plate, inner;
    for (int i = 0; i < 6; ++i) {
        plate.push_back(OnCircle(16.0f, 60.0f * i + 30.0f, 0.02f));
        inner.push_back(OnCircle(5.0f, 60.0f * i + 30.0f, 0.04f));
    }
    a.FlatPolygon(a.Terrain(), "CentrePlate", plate, Color(0.30f, 0.33f, 0.37f));
    a.FlatPolygon(a.Terrain(), "CentreMark", inner, Color(0.98f, 0.80f, 0.10f));
    std::vector<Vector3> spawns = Ring(50.0f, 6, 30.0f);
    spawns.push_back(Vector3(0.0f));
    spawns.push_back(OnCircle(80.0f, 90.0f));
    spawns.push_back(OnCircle(80.0f, 270.0f));
    a.BonusSpawns(spawns);
    a.Sky(c_skyRadius, Color(0.64f, 0.62f, 0.56f), Color(0.34f, 0.37f, 0.42f), Color(0.52f, 0.50f, 0.47f),
          0.6f);

    // Around: a grey yard below, chimneys, containers and floodlights in the corners behind the wall.
    a.Apron(c_skyRadius + 10.0f, c_landY, 20, Color(0.28f, 0.28f, 0.30f));
    a.HillRing(12, 140.0f, 175.0f, c_landY, 20.0f, 45.0f, Color(0.36f, 0.36f, 0.38f),
               Color(0.44f, 0.43f, 0.42f), 53u);
    const Color containers[] = {Color(0.75f, 0.2f, 0.15f), Color(0.15f, 0.4f, 0.7f),
                                Color(0.2f, 0.55f, 0.3f)};
    for (int i = 0; i < 4; ++i) {
        const float heading = 45.0f + 90.0f * i;
        a.Chimney(OnCircle(128.0f, heading), 30.0f, 2.2f, Color(0.55f, 0.52f, 0.5f));
        a.Block(OnCircle(117.0f, heading - 8.0f, 1.3f), Vector3(6.0f, 2.6f, 2.5f), heading,
                containers[i % 3]);
        a.Block(OnCircle(117.0f, heading + 8.0f, 1.3f), Vector3(6.0f, 2.6f, 2.5f), heading,
                containers[(i + 1) % 3]);
        a.Block(OnCircle(117.0f, heading + 8.0f, 3.9f), Vector3(6.0f, 2.6f, 2.5f), heading,
                containers[(i + 2) % 3]);
        a.LampPost(OnCircle(114.0f, heading + 20.0f), 14.0f, Color(0.25f, 0.25f, 0.27f),
                   Color(1.0f, 1.0f, 0.9f));
        a.LampPost(OnCircle(114.0f, heading - 20.0f), 14.0f, Color(0.25f, 0.25f, 0.27f),
                   Color(1.0f, 1.0f, 0.9f));
    }
    a.Stand(270.0f, R + 3.0f, 0.0f, 0.0f, 30.0f, Color(0.5f, 0.5f, 0.52f), Color(0.95f, 0.76f, 0.1f));
    return a.Finish();
}
}  // namespace

const std::vector<std::string>& ArenaTemplateIds() {
    static const std::vector<std::string> ids = {"arena_bowl", "arena_crater", "arena_plateau", "arena_pit"};
    return ids;
}

std::unique_ptr<GameObject> BuildArenaTemplate(engine::World& world, const std::string& id) {
    world.GetSystem<engine::PhysicsSystem>();  // loads the layer names the arenas are built with
    if (id == "arena_bowl") return BuildBowl(world);
    if (id == "arena_crater") return BuildCrater(world);
    if (id == "arena_plateau") return BuildPlateau(world);
    if (id == "arena_pit") return BuildPit(world);
    engine::Log::Error("[ArenaTemplates] Unknown arena template id : " + id);
    return nullptr;
}

void RegisterArenaTemplates(engine::World& world) {
    for (const auto& id : ArenaTemplateIds()) {
        if (auto tree = BuildArenaTemplate(world, id)) world.RegisterTemplate(id, std::move(tree));
    }
}
