#pragma once
// Building blocks shared by the arena templates. Every arena follows one scene contract:
//
//   <arena id>              Arena (m_radius, m_spawnRadius)
//     Floor                 one BoxCollider (layer "Ground"): a single shape, because coplanar boxes
//                           side by side make the cars' rolling spheres hop on their shared edges
//     Terrain/...           ramps (tilted boxes), bumps (sunk spheres), raised platforms and lower
//                           tiers (layer "Ground"; never coplanar with the floor)
//     Walls                 ring of box segments (layer "Wall") with openings; one mesh for the look
//     Props/...             static obstacles inside the ring (layer "Props")
//     BonusSpawns/BonusSpawn   empty markers carrying BonusSpawn, one metre above the ground
//     (every vertical face a car can drive into carries a frictionless "Skin" box in layer "Wall": the
//     rolling spheres spin forward, and against a rough vertical face that spin makes them climb it)
//     Sky                   inside-out dome (ReverseNormals) turned by Skybox
//     Outside               the still scenery around the ring, batched at start; its tall pieces carry
//                           box colliders in layer "Scenery", which nothing collides with: they are
//                           there for the chase camera to see what would hide the car
//
// Angles are degrees counter-clockwise from +x seen from above; a heading's outward direction is
// (cos a, 0, sin a). Building needs the world's physics layers: create the PhysicsSystem first.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/color.h"
#include "engine/base/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/game_object.h"

namespace engine {
class World;
class MeshBuilder;
}  // namespace engine

// An opening in a wall ring: centre heading and angular width, degrees.
struct WallGap {
    float CenterDegrees = 0.0f;
    float WidthDegrees = 20.0f;
};

struct FloorStyle {
    float HalfSize = 100.0f;   // the floor is a square of 2 x HalfSize, centred on the origin
    float Top = 0.0f;          // height of the driving surface
    float Thickness = 4.0f;    // collider thickness below the surface
    float SkirtDepth = 40.0f;  // how far the cliff face shows below the surface (look only)
    bool SkinSides = false;    // frictionless skins on the sides (where a lower tier drives up to them)
    float TileSize = 8.0f;     // checker tiles that make speed readable
    engine::Color TileA, TileB, Skirt, Marking;
};

class ArenaBuilder {
public:
    ArenaBuilder(engine::World& world, const std::string& id, float radius, float spawnRadius);

    engine::GameObject* Root() { return m_root.get(); }
    // Height below which a car counts as fallen off this arena (see Arena::m_fallHeight).
    void FallHeight(float height);
    engine::GameObject* Outside() { return m_outside; }
    engine::GameObject* Terrain() { return m_terrain; }
    // Hands the finished tree over (the builder is empty afterwards).
    std::unique_ptr<engine::GameObject> Finish();

    // --- playable parts ---
    // The single floor box with its checker look, centre circle, spawn ring and radial lane marks.
    void Floor(const FloorStyle& style);
    // A lower (or higher) square slab: its own box under the ring, e.g. the tiers below a plateau rim.
    // `halfSize` is the slab's half side; it is drawn as a rim band around `innerHalfSize`.
    void Slab(const std::string& name, float halfSize, float innerHalfSize, float top, float thickness,
              const engine::Color& top1, const engine::Color& top2, const engine::Color& side,
              bool skinSides);
    // Raised square platform centred at (x, z), top at `top`. Sides reached by ramps (east / west or
    // north / south) get no skin so that the ramps run onto the deck.
    void Platform(const std::string& name, float x, float z, float halfSize, float top,
                  const engine::Color& topColor, const engine::Color& sideColor, bool skinEastWest,
                  bool skinNorthSouth);
    // Wall segments on a circle of `radius` (inner face there), skipping the gaps. Segments alternate
    // between the two colours, like kerbs.
    void WallRing(float radius, float height, float thickness, int segments, const std::vector<WallGap>& gaps,
                  const engine::Color& colorA, const engine::Color& colorB);
    // Ramp whose low edge sits on the ground at `groundY` and which rises by `height` over `length`
    // toward heading `headingDegrees`, centred (in plan) at (x, z).
    void Ramp(const std::string& name, float x, float z, float headingDegrees, float width, float length,
              float height, float groundY, const engine::Color& top, const engine::Color& side);
    // Gentle bump: a large sphere sunk into the ground so that a cap of `height` shows, `footRadius` wide.
    // The sphere's radius is (footRadius^2 + height^2) / (2 height); keep the whole sphere inside the
    // floor's footprint, or cars falling past the rim land on its hidden flank.
    void Bump(const std::string& name, float x, float z, float footRadius, float height, float groundY,
              const engine::Color& color);
    // Static obstacle in layer "Props": a box (concrete block, container) or a boulder (sphere).
    void PropBox(const std::string& name, const engine::Vector3& center, const engine::Vector3& size,
                 float headingDegrees, const engine::Color& color);
    void PropBoulder(const std::string& name, const engine::Vector3& center, float radius,
                     const engine::Color& color);
    // Bonus markers at the given ground points (raised one metre).
    void BonusSpawns(const std::vector<engine::Vector3>& groundPoints);
    // Sky dome of `radius` around the origin, gradient from horizon to zenith with cloud patches,
    // seen from within, turning `turnSpeed` degrees per second.
    void Sky(float radius, const engine::Color& horizon, const engine::Color& zenith,
             const engine::Color& cloud, float turnSpeed);

    // --- outer scenery (under "Outside", look only) ---
    // Flat land far below the ring: a convex polygon of `sides` corners built by the hull mesher.
    void Apron(float radius, float y, int sides, const engine::Color& color);
    // Bleachers facing the centre, standing at heading `headingDegrees` and distance `distance`,
    // with a foundation down to `baseY`.
    void Stand(float headingDegrees, float distance, float groundY, float baseY, float width,
               const engine::Color& structure, const engine::Color& roof);
    void TyreStack(const engine::Vector3& base, int tyres, const engine::Color& color);
    void LampPost(const engine::Vector3& base, float height, const engine::Color& pole,
                  const engine::Color& lamp);
    void Tree(const engine::Vector3& base, float height, const engine::Color& trunk,
              const engine::Color& leaves);
    void Rock(const engine::Vector3& center, float radius, const engine::Color& color);
    // A plain block (shipping container, shed) and a factory chimney with a red band near its top.
    void Block(const engine::Vector3& center, const engine::Vector3& size, float headingDegrees,
               const engine::Color& color);
    void Chimney(const engine::Vector3& base, float height, float radius, const engine::Color& color);
    // `count` hills on a ring between the two radii, rising from `baseY`.
    void HillRing(int count, float innerRadius, float outerRadius, float baseY, float minHeight,
                  float maxHeight, const engine::Color& colorA, const engine::Color& colorB, uint32_t seed);
    // A horizontal convex outline (hull-mesher mesh) as a flat decal, e.g. a painted plate.
    void FlatPolygon(engine::GameObject* parent, const std::string& name,
                     const std::vector<engine::Vector3>& outline, const engine::Color& color);

    // Deterministic 0..1 value for layout jitter (template building must not draw from the game's
    // random generator).
    static float Hash01(uint32_t seed);

private:
    engine::GameObject* AddVisual(engine::GameObject* parent, const std::string& name,
                                  std::shared_ptr<engine::Mesh> mesh, bool shadows = true);
    int Layer(const char* name) const;
    // A frictionless box child (layer "Wall") covering a vertical face; `center` and `size` are local.
    void Skin(engine::GameObject* parent, const engine::Vector3& center, const engine::Vector3& size);
    // A box in layer "Scenery" on `node` covering a piece of outer scenery, for the camera's sight
    // checks only; `center` is in world space, `size` in the frame turned by `rotation`.
    void Blocker(engine::GameObject* node, const engine::Vector3& center, const engine::Vector3& size,
                 const engine::Quaternion& rotation = engine::Quaternion(1, 0, 0, 0));
    // Skins on the four sides of a square of half side `half` from `bottom` to just under `top`.
    void SkinSquare(engine::GameObject* parent, float half, float top, float bottom, bool eastWest,
                    bool northSouth);

    engine::World& m_world;
    std::string m_id;
    std::unique_ptr<engine::GameObject> m_root;
    engine::GameObject* m_terrain = nullptr;
    engine::GameObject* m_outside = nullptr;
    float m_radius;
    float m_spawnRadius;
    int m_outsideCount = 0;
    // Lit white material: every arena mesh carries its colours per vertex.
    std::shared_ptr<engine::Material> m_vertexLit;
};
