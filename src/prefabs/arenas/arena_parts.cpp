/*
 * Builds an arena as a tree of game objects: colliders, vertex-coloured meshes, a sky dome and the
 * scenery around it. The constructor makes the root with its Arena component and the two group
 * nodes that later methods hang their objects on. Drivable parts pair a collider of friction 1
 * with a drawn mesh, and boxes without friction cover their steep faces. Scenery outside gets its
 * mesh through AddVisual and, for solid objects, a box from Blocker. Variation comes from Hash01,
 * so the same arguments build the same arena. Finish moves the root out to the caller and must be
 * the last call.
 */
#include "prefabs/arenas/arena_parts.h"

#include <algorithm>
#include <cmath>

#include "bonuses/bonus_spawn.h"
#include "engine/base/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"
#include "game/arena.h"
#include "prefabs/arenas/arena_atmosphere.h"
#include "scenery/hull_mesher.h"
#include "scenery/reverse_normals.h"
#include "scenery/skybox.h"

using engine::Color;
using engine::GameObject;
using engine::MeshBuilder;
using engine::Quaternion;
using engine::Vector3;
namespace Math = engine::Math;

namespace {
// Unit vector in the ground plane: 0 degrees is +x and 90 degrees is +z. Walls, stands, hills and
// the apron share this convention, so equal headings line up.
Vector3 Heading(float degrees) {
    const float a = degrees * Math::Deg2Rad;
    return Vector3(std::cos(a), 0.0f, std::sin(a));
}

// Rotation whose forward points outward along the heading (its right runs along the circle).
Quaternion Outward(float degrees) {
    // Local +z becomes the direction away from the centre, so callers can lay out a part with x as
    // its width and z as its depth and then turn it as a whole.
    return Math::LookRotation(Heading(degrees), Math::Up);
}

// Eases from 0 to 1 with zero slope at both ends. The edges must differ, since their difference is
// the divisor. For edges 2 and 16, x = 9 gives t = 0.5 and a result of 0.5.
float SmoothStep(float edge0, float edge1, float x) {
    const float t = Math::Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Smooth value noise over the sky, 0..1: a lattice of 16 cells around the horizon (it wraps) and one per
// 12 degrees of elevation, blended between lattice values so that patches have no edges.
float CloudNoise(float headingDegrees, float elevationDegrees, size_t seed) {
    const int cellsAround = 16;
    // Heading -180 gives u = 0 and +180 gives u = 16, which the lattice lookup wraps back to cell
    // 0, so there is no seam where atan2 jumps.
    float u = (headingDegrees + 180.0f) / 360.0f * cellsAround;
    float w = (elevationDegrees + 30.0f) / 12.0f;
    // Floor and not a plain cast, which would round towards zero and merge the two cells on either
    // side of 0.
    const int u0 = static_cast<int>(std::floor(u)), w0 = static_cast<int>(std::floor(w));
    const float fu = SmoothStep(0.0f, 1.0f, u - u0), fw = SmoothStep(0.0f, 1.0f, w - w0);
    auto at = [&](int i, int j) {
        // The second modulo handles negative indices, because % keeps the sign in C++: i = -1
        // gives -1, then 15, the last cell of the ring.
        const int wrapped = ((i % cellsAround) + cellsAround) % cellsAround;
        return ArenaBuilder::Hash01(
            static_cast<uint32_t>(wrapped * 73 + j * 977 + static_cast<int>(seed) * 131));
    };
    // Bilinear blend: first around the horizon on the lower and the upper lattice row, then
    // between the rows by elevation.
    const float low = Math::Lerp(at(u0, w0), at(u0 + 1, w0), fu);
    const float high = Math::Lerp(at(u0, w0 + 1), at(u0 + 1, w0 + 1), fu);
    return Math::Lerp(low, high, fw);
}

// Tests only the angle it is given, which for WallRing is a segment's centre. With 24 segments the
// centres lie at 7.5, 22.5 and so on, so a gap 30 degrees wide around 0 drops the two segments at
// 7.5 and 352.5 and keeps the one at 22.5. The limit itself counts as inside.
bool InGap(float degrees, const std::vector<WallGap>& gaps) {
    for (const auto& gap : gaps) {
        if (std::abs(Math::DeltaAngle(gap.CenterDegrees, degrees)) <= gap.WidthDegrees * 0.5f) return true;
    }
    return false;
}

// A factor above 1 brightens, so each channel is capped at 1: 0.8 times 1.6 would be 1.28. There
// is no lower clamp, so k must not be negative. Alpha is kept.
Color Shade(const Color& c, float k) {
    return Color(std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a);
}

// Quad facing up at height y, covering [x0, x1] x [z0, z1].
void FlatQuad(MeshBuilder& b, float x0, float z0, float x1, float z1, float y) {
    b.Quad(Vector3(x0, y, z0), Vector3(x0, y, z1), Vector3(x1, y, z1), Vector3(x1, y, z0), Math::Up);
}

// The four vertical sides of a square slab from `top` down to `bottom`.
void SlabSides(MeshBuilder& b, float half, float top, float bottom) {
    // Only the sides are made. The slab stays open above and below, and callers draw the top
    // themselves with FlatQuad.
    b.Quad(Vector3(-half, bottom, half), Vector3(half, bottom, half), Vector3(half, top, half),
           Vector3(-half, top, half), Math::Forward);
    b.Quad(Vector3(-half, bottom, -half), Vector3(-half, top, -half), Vector3(half, top, -half),
           Vector3(half, bottom, -half), Math::Back);
    b.Quad(Vector3(half, bottom, -half), Vector3(half, top, -half), Vector3(half, top, half),
           Vector3(half, bottom, half), Math::Right);
    b.Quad(Vector3(-half, bottom, -half), Vector3(-half, bottom, half), Vector3(-half, top, half),
           Vector3(-half, top, -half), Math::Left);
}
}  // namespace

namespace {
// Shared by SkinSquare and Ramp so that all skins have the same depth.
constexpr float c_skinThickness = 1.0f;
}

// Integer hash in the PCG style: it relies on unsigned arithmetic wrapping at 32 bits and keeps no
// state, so a seed always gives the same value.
float ArenaBuilder::Hash01(uint32_t seed) {
    uint32_t x = seed * 747796405u + 2891336453u;
    x = ((x >> ((x >> 28u) + 4u)) ^ x) * 277803737u;
    x = (x >> 22u) ^ x;
    // The low 24 bits fit a float exactly. Both ends can occur: all bits set gives exactly 1, so a
    // caller that scales this into an index must allow for that.
    return static_cast<float>(x & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// The root owns everything below it, while m_terrain and m_outside are plain pointers into that
// tree. They are set here because the building methods use them without a null check.
ArenaBuilder::ArenaBuilder(engine::World& world, const std::string& id, float radius, float spawnRadius)
    : m_world(world),
      m_id(id),
      m_root(std::make_unique<GameObject>(id)),
      m_radius(radius),
      m_spawnRadius(spawnRadius) {
    auto* arena = m_root->AddComponent<Arena>();
    arena->m_radius = radius;
    arena->m_spawnRadius = spawnRadius;
    m_vertexLit = engine::Material::Create(id + "_Surface", engine::MaterialKind::Lit, Color::White());
    m_terrain = m_root->AddChild("Terrain");
    // The name comes from Arena's own constant, so the builder and Arena cannot disagree about it.
    m_outside = m_root->AddChild(Arena::c_outsideChildName);
}

void ArenaBuilder::FallHeight(float height) {
    // The constructor always adds the Arena component, so the lookup succeeds as long as the root
    // has not been handed over by Finish.
    m_root->GetComponent<Arena>()->m_fallHeight = height;
}

// Passes ownership of the whole tree to the caller. The group pointers are cleared first because
// the builder no longer controls how long those nodes live. Afterwards m_root is empty, so no
// building method may be called again.
std::unique_ptr<GameObject> ArenaBuilder::Finish() {
    m_terrain = nullptr;
    m_outside = nullptr;
    return std::move(m_root);
}

int ArenaBuilder::Layer(const char* name) const {
    const int layer = m_world.GetLayers().NameToLayer(name);
    // An unknown name is logged and mapped to layer 0, so a misspelt or missing layer still yields
    // an arena, though with the wrong collision behaviour for that part.
    if (layer < 0) {
        engine::Log::Error(std::string("[ArenaTemplates] Unknown physics layer ") + name + " in " + m_id +
                           "; using Default");
        return 0;
    }
    return layer;
}

// Adds a child that only draws. It keeps the parent's space, so mesh coordinates are local to the
// parent. The returned node lets scenery methods attach their blockers.
GameObject* ArenaBuilder::AddVisual(GameObject* parent, const std::string& name,
                                    std::shared_ptr<engine::Mesh> mesh, bool shadows) {
    GameObject* node = parent->AddChild(name);
    node->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    auto* renderer = node->AddComponent<engine::MeshRenderer>();
    // One white material serves all these meshes; their differences in colour come from the vertex
    // colours set in the MeshBuilder.
    renderer->SetSharedMaterial(m_vertexLit);
    renderer->CastShadows = shadows;
    return node;
}

// A separate child, because the skin needs its own layer and zero friction while the parent's
// collider stays rough Ground. Centre and size are in the parent's local space.
void ArenaBuilder::Skin(GameObject* parent, const Vector3& center, const Vector3& size) {
    GameObject* skin = parent->AddChild("Skin");
    skin->SetLayer(Layer("Wall"));
    auto* box = skin->AddComponent<engine::BoxCollider>();
    box->SetCenter(center);
    box->SetSize(size);
    box->SetFriction(0.0f);
}

// The offset and rotation go on the child's transform, so the box can be turned freely. They are
// relative to the node, and since AddVisual leaves that node unmoved, callers pass the same
// coordinates they used for the mesh.
void ArenaBuilder::Blocker(GameObject* node, const Vector3& center, const Vector3& size,
                           const Quaternion& rotation) {
    GameObject* blocker = node->AddChild("Blocker");
    blocker->SetLayer(Layer("Scenery"));
    blocker->GetTransform()->SetLocalPosition(center);
    blocker->GetTransform()->SetLocalRotation(rotation);
    blocker->AddComponent<engine::BoxCollider>()->SetSize(size);
}

void ArenaBuilder::SkinSquare(GameObject* parent, float half, float top, float bottom, bool eastWest,
                              bool northSouth) {
    // Just outside the faces, and a few centimetres under the top so that a car driving on the top near
    // the edge never touches them. A metre thick: a car at full speed moves more than its sphere's radius
    // in one physics step and would pass through a thin skin into the rough face behind it.
    const float t = c_skinThickness, lid = top - 0.05f, h = lid - bottom, y = (lid + bottom) * 0.5f;
    // A slab 5 cm thick or less has no side left below the lid, and the box would get a zero or
    // negative height.
    if (h <= 0.0f) return;
    // Each box is longer than the face by one thickness at both ends, so the corners are closed.
    // For half = 50, top = 0 and bottom = -2 the boxes are 102 long and 1.95 high, and reach from
    // 50 to 51 outward.
    if (northSouth) {
        for (float sign : {-1.0f, 1.0f})
            Skin(parent, Vector3(0.0f, y, sign * (half + t * 0.5f)), Vector3(2.0f * half + 2.0f * t, h, t));
    }
    if (eastWest) {
        for (float sign : {-1.0f, 1.0f})
            Skin(parent, Vector3(sign * (half + t * 0.5f), y, 0.0f), Vector3(t, h, 2.0f * half + 2.0f * t));
    }
}

void ArenaBuilder::Floor(const FloorStyle& s) {
    GameObject* floor = m_root->AddChild("Floor");
    floor->SetLayer(Layer("Ground"));
    auto* box = floor->AddComponent<engine::BoxCollider>();
    box->SetSize(Vector3(2.0f * s.HalfSize, s.Thickness, 2.0f * s.HalfSize));
    // The centre lies half a thickness under Top, so the collider's upper face is level with the
    // drawn tiles.
    box->SetCenter(Vector3(0.0f, s.Top - s.Thickness * 0.5f, 0.0f));
    box->SetFriction(1.0f);
    if (s.SkinSides) SkinSquare(floor, s.HalfSize, s.Top, s.Top - s.Thickness, true, true);

    MeshBuilder b(m_id + "_Floor");
    // Checker tiles, centred so that a tile corner sits on the origin.
    const int half = static_cast<int>(std::ceil(s.HalfSize / s.TileSize));
    // The outermost tiles are cut at the floor's edge. With HalfSize 50 and TileSize 8, half is 7
    // and the first tile would span -56 to -48, but is clamped to -50 to -48. TileSize must be
    // above zero.
    for (int i = -half; i < half; ++i) {
        for (int j = -half; j < half; ++j) {
            const float x0 = std::max(-s.HalfSize, i * s.TileSize),
                        x1 = std::min(s.HalfSize, (i + 1) * s.TileSize);
            const float z0 = std::max(-s.HalfSize, j * s.TileSize),
                        z1 = std::min(s.HalfSize, (j + 1) * s.TileSize);
            // Drops a tile that clamping or rounding has left without any area.
            if (x1 <= x0 || z1 <= z0) continue;
            b.SetColor(((i + j) & 1) ? s.TileA : s.TileB);
            FlatQuad(b, x0, z0, x1, z1, s.Top);
        }
    }
    // The skirt is its own mesh: it can shade the ground below the arena's edge, while the top (the
    // largest caster there was, covering the whole shadow map) has nothing under it to shade.
    MeshBuilder skirt(m_id + "_FloorSkirt");
    skirt.SetColor(s.Skirt);
    // The skirt's depth is separate from the collider's thickness, so the floor can look deeper or
    // shallower than it is solid.
    SlabSides(skirt, s.HalfSize, s.Top, s.Top - s.SkirtDepth);
    AddVisual(floor, "Skirt", skirt.Build());

    // Markings a little above the surface: centre circle, the spawn ring and radial lane dashes.
    const float y = s.Top + 0.03f;
    // Raised by 3 cm because faces in the same plane as the tiles would flicker against them.
    b.SetColor(s.Marking);
    b.Ring(Vector3(0.0f, y, 0.0f), 9.0f, 10.0f, 32);
    b.Ring(Vector3(0.0f, y, 0.0f), m_spawnRadius - 0.5f, m_spawnRadius + 0.5f, 64);
    b.Ring(Vector3(0.0f, y, 0.0f), m_radius - 1.6f, m_radius - 0.8f, 64);
    // Sixteen lanes 22.5 degrees apart, turned by half a step so that none runs along an axis.
    // Dashes are 4.5 m long and start every 9 m. With a spawn radius of 60 they start at 14, 23,
    // 32, 41 and 50; with 18 or less there are none.
    for (int k = 0; k < 16; ++k) {
        const float a = 22.5f * k + 11.25f;
        const Quaternion q = Outward(a);
        for (float r = 14.0f; r < m_spawnRadius - 4.0f; r += 9.0f) {
            b.SetTransform(Vector3(0.0f), q);
            b.Quad(Vector3(-0.35f, y, r), Vector3(-0.35f, y, r + 4.5f), Vector3(0.35f, y, r + 4.5f),
                   Vector3(0.35f, y, r), Math::Up);
        }
    }
    b.ResetTransform();
    AddVisual(floor, "Look", b.Build(), false);
}

void ArenaBuilder::Slab(const std::string& name, float halfSize, float innerHalfSize, float top,
                        float thickness, const Color& top1, const Color& top2, const Color& side,
                        bool skinSides) {
    // The collider fills the whole square although only the outer band is drawn, so whatever
    // covers the middle must reach out to innerHalfSize or a hole will show.
    GameObject* slab = m_terrain->AddChild(name);
    slab->SetLayer(Layer("Ground"));
    auto* box = slab->AddComponent<engine::BoxCollider>();
    box->SetSize(Vector3(2.0f * halfSize, thickness, 2.0f * halfSize));
    box->SetCenter(Vector3(0.0f, top - thickness * 0.5f, 0.0f));
    box->SetFriction(1.0f);
    if (skinSides) SkinSquare(slab, halfSize, top, top - thickness, true, true);

    // Only the band outside `innerHalfSize` shows; it is striped across so the drop reads as steps.
    MeshBuilder b(m_id + "_" + name);
    // Strips are about 8 m wide, adjusted to fill the side exactly: halfSize 50 gives 12 strips of
    // 8.33 m. The minimum of two keeps both colours on small slabs.
    const int bands = std::max(2, static_cast<int>(halfSize * 2.0f / 8.0f));
    const float step = 2.0f * halfSize / bands;
    for (int i = 0; i < bands; ++i) {
        const float a0 = -halfSize + i * step, a1 = a0 + step;
        b.SetColor((i & 1) ? top1 : top2);
        FlatQuad(b, a0, innerHalfSize, a1, halfSize, top);    // +z band
        FlatQuad(b, a0, -halfSize, a1, -innerHalfSize, top);  // -z band
        // The z bands already include the corners, so the x bands are clipped to the inner square
        // to avoid drawing them twice. With halfSize 60 and innerHalfSize 40, the strip from -44
        // to -36 becomes -40 to -36, and the one from -60 to -52 comes out empty and is skipped.
        const float c0 = std::max(a0, -innerHalfSize), c1 = std::min(a1, innerHalfSize);
        if (c1 > c0) {
            FlatQuad(b, innerHalfSize, c0, halfSize, c1, top);    // +x band
            FlatQuad(b, -halfSize, c0, -innerHalfSize, c1, top);  // -x band
        }
    }
    b.SetColor(side);
    SlabSides(b, halfSize, top, top - thickness);
    AddVisual(slab, "Look", b.Build());
}

void ArenaBuilder::Platform(const std::string& name, float x, float z, float halfSize, float top,
                            const Color& topColor, const Color& sideColor, bool skinEastWest,
                            bool skinNorthSouth) {
    GameObject* node = m_terrain->AddChild(name);
    node->SetLayer(Layer("Ground"));
    node->GetTransform()->SetLocalPosition(Vector3(x, 0.0f, z));
    // Reaches a little below the floor so that no seam shows at its foot.
    const float bottom = -1.0f;
    auto* box = node->AddComponent<engine::BoxCollider>();
    box->SetSize(Vector3(2.0f * halfSize, top - bottom, 2.0f * halfSize));
    box->SetCenter(Vector3(0.0f, (top + bottom) * 0.5f, 0.0f));
    box->SetFriction(1.0f);
    // Each flag covers a pair of opposite faces. A pair left without skins exposes the collider's
    // rough sides.
    SkinSquare(node, halfSize, top, bottom, skinEastWest, skinNorthSouth);
    MeshBuilder b(m_id + "_" + name);
    b.SetColor(sideColor);
    // The drawn sides stop at height 0, while the collider goes on down to -1.
    SlabSides(b, halfSize, top, 0.0f);
    // Chevrons on the top so the deck reads against the floor.
    for (int i = 0; i < 4; ++i) {
        b.SetColor((i & 1) ? topColor : Shade(topColor, 0.8f));
        // Four strips, each half of halfSize deep, fill the top exactly: for halfSize 10 they
        // start at -10, -5, 0 and 5.
        const float z0 = -halfSize + i * halfSize * 0.5f;
        FlatQuad(b, -halfSize, z0, halfSize, z0 + halfSize * 0.5f, top);
    }
    AddVisual(node, "Look", b.Build());
}

void ArenaBuilder::WallRing(float radius, float height, float thickness, int segments,
                            const std::vector<WallGap>& gaps, const Color& colorA, const Color& colorB) {
    GameObject* walls = m_root->AddChild("Walls");
    const int wallLayer = Layer("Wall");
    // Segments overlap slightly so no car slips between two of them.
    const float length = 2.0f * (radius + thickness) * std::sin(Math::Pi / segments) + 0.4f;
    MeshBuilder look(m_id + "_Walls");
    int built = 0;
    for (int i = 0; i < segments; ++i) {
        const float degrees = 360.0f * (i + 0.5f) / segments;
        // Segments are dropped whole, so an opening is only as exact as the segment width.
        if (InGap(degrees, gaps)) continue;
        // Half a thickness outward, so the wall's inner face touches the given radius and the
        // playing area is not narrowed.
        const Vector3 at = Heading(degrees) * (radius + thickness * 0.5f);
        const Quaternion q = Outward(degrees);
        // Numbered by position in the ring, so gaps leave holes in the numbering and a name stays
        // tied to its heading.
        GameObject* piece = walls->AddChild("Wall" + std::to_string(i));
        piece->SetLayer(wallLayer);
        piece->GetTransform()->SetLocalPosition(at);
        piece->GetTransform()->SetLocalRotation(q);
        auto* box = piece->AddComponent<engine::BoxCollider>();
        box->SetSize(Vector3(length, height, thickness));
        box->SetCenter(Vector3(0.0f, height * 0.5f, 0.0f));
        // No friction: a forward-spinning sphere pressed against a rough wall would climb it.
        box->SetFriction(0.0f);

        // All pieces go into one mesh, placed with the same position and rotation as their
        // colliders. If either changes, the other must follow.
        look.SetTransform(at, q);
        look.SetColor((i & 1) ? colorA : colorB);
        look.Box(Vector3(0.0f, height * 0.5f, 0.0f), Vector3(length, height, thickness));
        look.SetColor(Shade(colorB, 0.55f));
        // A coping that sits on the wall and overhangs it by 10 cm on both faces. It is drawn
        // only; the collider ends at the wall's height.
        look.Box(Vector3(0.0f, height + 0.08f, 0.0f), Vector3(length, 0.16f, thickness + 0.2f));
        ++built;
    }
    look.ResetTransform();
    // Gaps may swallow the whole ring; then no empty mesh is added.
    if (built > 0) AddVisual(walls, "Look", look.Build());
}

void ArenaBuilder::Ramp(const std::string& name, float x, float z, float headingDegrees, float width,
                        float length, float height, float groundY, const Color& top, const Color& side) {
    // The given point is the middle of the ramp's footprint. The slope climbs along the heading,
    // from the ground at local z = -length/2 to full height at +length/2.
    GameObject* node = m_terrain->AddChild(name);
    node->SetLayer(Layer("Ground"));
    node->GetTransform()->SetLocalPosition(Vector3(x, groundY, z));
    node->GetTransform()->SetLocalRotation(Outward(headingDegrees));

    // The collider is a tilted slab whose upper face is the slope; it starts a hair under the ground so
    // that a rolling sphere meets the slope and not the slab's edge.
    const float thickness = 1.0f, sink = 0.02f;
    const float slope = std::atan2(height, length);
    const float slopeLength = std::sqrt(height * height + length * length);
    // The slope's normal, at right angles to its climbing direction (0, sin, cos).
    const Vector3 up(0.0f, std::cos(slope), -std::sin(slope));
    GameObject* slab = node->AddChild("Slope");
    slab->SetLayer(node->GetLayer());
    // Start at the middle of the slope, sink it, then go half a thickness back along the normal to
    // reach the slab's centre. For height 3 and length 4 the slope is 5 long, the normal is (0,
    // 0.8, -0.6) and the centre comes to (0, 1.08, 0.3).
    slab->GetTransform()->SetLocalPosition(Vector3(0.0f, height * 0.5f - sink, 0.0f) -
                                           up * (thickness * 0.5f));
    slab->GetTransform()->SetLocalRotation(
        Math::FromToRotation(Math::Forward, Vector3(0.0f, std::sin(slope), std::cos(slope))));
    auto* box = slab->AddComponent<engine::BoxCollider>();
    box->SetSize(Vector3(width, thickness, slopeLength));
    box->SetFriction(1.0f);
    // Skins: along both sides (tilted with the slab, a little under the slope) and across the high end.
    const float t = c_skinThickness;
    for (float sign : {-1.0f, 1.0f})
        Skin(slab, Vector3(sign * (width + t) * 0.5f, -0.05f, 0.0f), Vector3(t, thickness, slopeLength));
    // The tilted slab's lower edge sticks out behind the high end by sin(slope) times its
    // thickness, so the skin starts beyond that. For height 3 and length 4 it spans z from 2.6 to
    // 3.6.
    const float backZ = length * 0.5f + std::sin(slope) * thickness + t * 0.5f;
    // Reaches from 0.5 under the ground to 0.1 under the top edge, so a car leaving over the high
    // end does not catch on it. For height 3 that is -0.5 to 2.9.
    Skin(node, Vector3(0.0f, (height - 0.1f - 0.5f) * 0.5f, backZ),
         Vector3(width + 2.0f * t, height - 0.1f + 0.5f, t));

    MeshBuilder b(m_id + "_" + name);
    b.SetColor(side);
    b.Wedge(Vector3(0.0f, height * 0.5f, 0.0f), Vector3(width, height, length));
    // Hazard stripes across the slope.
    const int stripes = 4;
    for (int i = 0; i < stripes; ++i) {
        // Only the even quarters are painted; the odd ones show the wedge's side colour.
        if (i & 1) continue;
        const float t0 = static_cast<float>(i) / stripes, t1 = static_cast<float>(i + 1) / stripes;
        auto p = [&](float xs, float t) {
            return Vector3(xs * width * 0.5f, height * t + 0.03f, -length * 0.5f + length * t);
        };
        b.SetColor(top);
        b.Quad(p(-1, t0), p(-1, t1), p(1, t1), p(1, t0), Math::Up);
    }
    AddVisual(node, "Look", b.Build());
}

void ArenaBuilder::Bump(const std::string& name, float x, float z, float footRadius, float height,
                        float groundY, const Color& color) {
    // A cap of height h and foot radius a belongs to a sphere of radius (a^2 + h^2) / 2h.
    const float sphereRadius = (footRadius * footRadius + height * height) / (2.0f * height);
    GameObject* node = m_terrain->AddChild(name);
    node->SetLayer(Layer("Ground"));
    node->GetTransform()->SetLocalPosition(Vector3(x, groundY, z));
    auto* sphere = node->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(sphereRadius);
    sphere->SetCenter(Vector3(0.0f, height - sphereRadius, 0.0f));
    sphere->SetFriction(1.0f);

    // The visible cap, in rings of flat facets.
    MeshBuilder b(m_id + "_" + name);
    const int sides = 14, rings = 3;
    const Vector3 center(0.0f, height - sphereRadius, 0.0f);
    // Polar angle from the top to the foot, about 28 degrees in that example. The arcsine stops at
    // 90 degrees, so the drawn cap fits only while height is at most footRadius.
    const float maxAngle = std::asin(std::min(1.0f, footRadius / sphereRadius));
    auto point = [&](int ring, int side) {
        const float polar = maxAngle * static_cast<float>(ring) / rings;
        const float azimuth = 2.0f * Math::Pi * static_cast<float>(side) / sides;
        return center + sphereRadius * Vector3(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                               std::sin(polar) * std::sin(azimuth));
    };
    for (int r = 0; r < rings; ++r) {
        b.SetColor((r & 1) ? color : Shade(color, 1.15f));
        for (int s = 0; s < sides; ++s) {
            const Vector3 a = point(r, s), c = point(r + 1, s), d = point(r + 1, s + 1), e = point(r, s + 1);
            const Vector3 outward = Math::Normalized((a + c + d) / 3.0f - center);
            // On ring 0 all points fall together at the top, so a quad would have a side of no
            // length.
            if (r == 0)
                b.Triangle(a, c, d, outward);
            else
                b.Quad(a, c, d, e, outward);
        }
    }
    AddVisual(node, "Look", b.Build());
}

void ArenaBuilder::PropBox(const std::string& name, const Vector3& center, const Vector3& size,
                           float headingDegrees, const Color& color) {
    // Both prop methods share one group, found by name; the first prop creates it.
    GameObject* props = m_root->GetTransform()->Find("Props")
                            ? m_root->GetTransform()->Find("Props")->GetGameObject()
                            : m_root->AddChild("Props");
    GameObject* node = props->AddChild(name);
    node->SetLayer(Layer("Props"));
    // The centre of the box, not its foot, so a prop standing on the ground needs half its height
    // in y.
    node->GetTransform()->SetLocalPosition(center);
    node->GetTransform()->SetLocalRotation(Outward(headingDegrees));
    auto* box = node->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetFriction(0.0f);  // obstacles to bump into, not to climb
    MeshBuilder b(m_id + "_" + name);
    b.SetColor(color);
    b.Box(Vector3(0.0f), size);
    b.SetColor(Shade(color, 0.6f));
    // A thin darker lid on top for looks, not part of the collider.
    b.Box(Vector3(0.0f, size.y * 0.5f + 0.05f, 0.0f), Vector3(size.x * 0.9f, 0.1f, size.z * 0.9f));
    AddVisual(node, "Look", b.Build());
}

void ArenaBuilder::PropBoulder(const std::string& name, const Vector3& center, float radius,
                               const Color& color) {
    GameObject* props = m_root->GetTransform()->Find("Props")
                            ? m_root->GetTransform()->Find("Props")->GetGameObject()
                            : m_root->AddChild("Props");
    GameObject* node = props->AddChild(name);
    node->SetLayer(Layer("Props"));
    node->GetTransform()->SetLocalPosition(center);
    auto* sphere = node->AddComponent<engine::SphereCollider>();
    sphere->SetRadius(radius);
    // Without friction for the same reason as in PropBox: a spinning car would otherwise climb it.
    sphere->SetFriction(0.0f);
    MeshBuilder b(m_id + "_" + name);
    b.SetColor(color);
    b.IcoSphere(Vector3(0.0f), radius, 1);
    AddVisual(node, "Look", b.Build());
}

void ArenaBuilder::BonusSpawns(const std::vector<Vector3>& groundPoints) {
    GameObject* spawns = m_root->AddChild("BonusSpawns");
    for (const auto& p : groundPoints) {
        GameObject* marker = spawns->AddChild("BonusSpawn");
        // Callers give points on the ground; the marker hovers one metre above.
        marker->GetTransform()->SetLocalPosition(p + Vector3(0.0f, 1.0f, 0.0f));
        marker->AddComponent<BonusSpawn>();
    }
}

void ArenaBuilder::Sky(float radius, const Color& horizon, const Color& zenith, const Color& cloud,
                       float turnSpeed) {
    // Built facing outward like any closed mesh; ReverseNormals turns the copy in the scene inside out.
    MeshBuilder b(m_id + "_Sky");
    const int segments = 48, rings = 14;
    for (int r = 0; r < rings; ++r) {
        // From well below the horizon (-25 degrees, hiding the edge of the land below) to the zenith.
        const float lat0 = (-25.0f + 115.0f * r / rings) * Math::Deg2Rad;
        // The last ring ends at -25 + 115 = 90 degrees, exactly the zenith.
        const float lat1 = (-25.0f + 115.0f * (r + 1) / rings) * Math::Deg2Rad;
        for (int s = 0; s < segments; ++s) {
            const float lon0 = 2.0f * Math::Pi * s / segments, lon1 = 2.0f * Math::Pi * (s + 1) / segments;
            auto p = [&](float lat, float lon) {
                return radius *
                       Vector3(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            };
            const Vector3 a = p(lat0, lon0), d = p(lat1, lon0), e = p(lat1, lon1), f = p(lat0, lon1);
            const Vector3 outward = Math::Normalized(a + d + e + f);
            // There both upper corners meet at the zenith, so the face is a triangle.
            if (r == rings - 1)
                b.Triangle(a, e, f, outward);
            else
                b.Quad(a, d, e, f, outward);
        }
    }
    // Colours per vertex from its direction alone, so that the faces meeting at a corner agree and the
    // backend blends across each face: a smooth gradient and soft clouds instead of flat-coloured blocks.
    std::shared_ptr<engine::Mesh> dome = b.Build();
    dome->Colors.resize(dome->Vertices.size());
    const Color mid = Color::Lerp(zenith, Color(1.0f, 1.0f, 1.0f), 0.35f);
    for (size_t i = 0; i < dome->Vertices.size(); ++i) {
        const Vector3 v = Math::Normalized(dome->Vertices[i]);
        // Rounding can leave a normalized component slightly beyond 1, for which asin would return
        // NaN; the clamp prevents that.
        const float elevation = std::asin(Math::Clamp(v.y, -1.0f, 1.0f)) * Math::Rad2Deg;
        // Ranges from -180 to 180, as CloudNoise expects. At the zenith the heading means nothing,
        // but the cloud band is zero there.
        const float heading = std::atan2(v.z, v.x) * Math::Rad2Deg;
        // A band of the horizon colour, then from a pale tint of the zenith up to the zenith colour (a
        // straight blend of a warm horizon into a blue zenith would read as grey).
        Color c = Color::Lerp(horizon, mid, SmoothStep(2.0f, 16.0f, elevation));
        c = Color::Lerp(c, zenith, SmoothStep(16.0f, 55.0f, elevation));
        // Scattered clouds above the horizon (they make the turning visible), fading out toward the top.
        const float band = SmoothStep(0.0f, 6.0f, elevation) * (1.0f - SmoothStep(32.0f, 48.0f, elevation));
        // Noise under 0.55 leaves clear sky and 0.8 or more gives full cloud. The pattern depends
        // on the length of the id, so arenas with ids of equal length share it.
        const float cloudiness = SmoothStep(0.55f, 0.8f, CloudNoise(heading, elevation, m_id.size())) * band;
        // Even full cloud covers only 55 percent, so the sky's gradient shows through.
        dome->Colors[i] = Color::Lerp(c, cloud, 0.55f * cloudiness);
    }
    GameObject* sky = m_root->AddChild("Sky");
    sky->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(dome));
    auto* renderer = sky->AddComponent<engine::MeshRenderer>();
    auto domeMaterial =
        engine::Material::Create(m_id + "_SkyDome", engine::MaterialKind::Unlit, Color::White());
    domeMaterial->Fogged = false;  // the dome is the horizon the fog fades into, not something in the haze
    renderer->SetSharedMaterial(domeMaterial);
    renderer->CastShadows = false;
    renderer->ReceiveShadows = false;
    sky->AddComponent<ReverseNormals>();
    auto* turning = sky->AddComponent<Skybox>();
    turning->m_turnSpeeed = turnSpeed;
    turning->m_startRotation = 180.0f;

    // The air matches the dome: fog fades into its horizon, the backdrop behind it uses its colours.
    auto* air = m_root->GetComponent<ArenaAtmosphere>();
    if (!air) air = m_root->AddComponent<ArenaAtmosphere>();
    air->m_fogColor = horizon;
    air->m_skyHorizon = horizon;
    air->m_skyTop = zenith;
    air->m_skyBottom = Shade(horizon, 0.8f);
    air->m_ambient = Color::Lerp(Color(0.45f, 0.47f, 0.52f), horizon, 0.3f);
}

void ArenaBuilder::FlatPolygon(GameObject* parent, const std::string& name,
                               const std::vector<Vector3>& outline, const Color& color) {
    std::shared_ptr<engine::Mesh> mesh = HullMesher::BuildPolygon(outline);
    mesh->Name = m_id + "_" + name;
    // One colour per vertex, since the shared white material has no tint of its own. MarkChanged
    // comes after this direct write to the mesh's data.
    mesh->Colors.assign(mesh->Vertices.size(), color);
    mesh->MarkChanged();
    AddVisual(parent, name, std::move(mesh), false);
}

void ArenaBuilder::Apron(float radius, float y, int sides, const Color& color) {
    std::vector<Vector3> outline;
    for (int i = 0; i < sides; ++i)
        outline.push_back(Heading(360.0f * i / sides) * radius + Vector3(0.0f, y, 0.0f));
    FlatPolygon(m_outside, "Apron", outline, color);
}

void ArenaBuilder::Stand(float headingDegrees, float distance, float groundY, float baseY, float width,
                         const Color& structure, const Color& roof) {
    const Quaternion q = Outward(headingDegrees);
    // The middle of the stand's front edge. Local z points away from the arena, so the steps rise
    // outward and the crowd looks inward.
    const Vector3 at = Heading(headingDegrees) * distance + Vector3(0.0f, groundY, 0.0f);
    MeshBuilder b(m_id + "_Stand");
    b.SetTransform(at, q);
    const int steps = 5;
    const float depth = 1.6f, rise = 1.0f;
    // Foundation block down to the land below.
    b.SetColor(Shade(structure, 0.7f));
    // Fills from groundY down to baseY: with 0 and -6 it is centred at -3 and 6 high. The minimum
    // of 0.5 keeps a valid box when both heights are equal.
    b.Box(Vector3(0.0f, (baseY - groundY) * 0.5f, steps * depth * 0.5f),
          Vector3(width, std::max(0.5f, groundY - baseY), steps * depth + 1.0f));
    for (int i = 0; i < steps; ++i) {
        b.SetColor((i & 1) ? structure : Shade(structure, 0.85f));
        const float h = rise * (i + 1);
        b.Box(Vector3(0.0f, h * 0.5f, depth * (i + 0.5f)), Vector3(width, h, depth));
        // The crowd: a row of small coloured blocks on each step.
        for (float x = -width * 0.5f + 0.8f; x < width * 0.5f - 0.5f; x += 1.1f) {
            // Unsigned arithmetic wraps; a negative float cast to unsigned would not be defined.
            const uint32_t seed = static_cast<uint32_t>(i) * 977u +
                                  static_cast<uint32_t>(static_cast<int>(std::lround(x * 10.0f))) +
                                  static_cast<uint32_t>(static_cast<int>(std::lround(headingDegrees))) * 13u;
            const float pick = Hash01(seed);
            b.SetColor(pick < 0.25f   ? Color(0.9f, 0.2f, 0.2f)
                       : pick < 0.5f  ? Color(0.2f, 0.4f, 0.9f)
                       : pick < 0.75f ? Color(0.95f, 0.85f, 0.2f)
                                      : Color(0.95f, 0.95f, 0.95f));
            b.Box(Vector3(x, h + 0.35f, depth * (i + 0.5f)), Vector3(0.55f, 0.7f, 0.5f));
        }
    }
    // Back wall, posts and a roof slab.
    const float back = depth * steps;
    b.SetColor(Shade(structure, 0.6f));
    b.Box(Vector3(0.0f, rise * steps + 1.5f, back + 0.2f), Vector3(width, rise * steps + 3.0f, 0.4f));
    for (float x : {-width * 0.5f + 0.3f, width * 0.5f - 0.3f})
        b.Box(Vector3(x, rise * steps + 1.5f, 0.3f), Vector3(0.3f, rise * steps + 3.0f, 0.3f));
    b.SetColor(roof);
    b.Box(Vector3(0.0f, rise * steps + 3.1f, back * 0.5f), Vector3(width + 1.0f, 0.3f, back + 1.4f));
    b.ResetTransform();
    // One counter numbers all kinds of outside objects, so names stay unique but a kind's numbers
    // may skip, such as Stand0, Tyres1, Stand2.
    GameObject* node = AddVisual(m_outside, "Stand" + std::to_string(m_outsideCount++), b.Build());
    // Height of the roof's upper face: 5 m of steps, 3.1 to the roof's middle and half of its 0.3
    // thickness, 8.25 in all.
    const float top = rise * steps + 3.25f;
    // The mesh was built already turned and placed, and the node itself is not moved, so the
    // offset has to be rotated by q here. One box with the roof's footprint encloses the steps and
    // the crowd.
    Blocker(node, at + q * Vector3(0.0f, top * 0.5f, back * 0.5f), Vector3(width + 1.0f, top, back + 1.4f),
            q);
}

void ArenaBuilder::TyreStack(const Vector3& base, int tyres, const Color& color) {
    MeshBuilder b(m_id + "_Tyres");
    for (int i = 0; i < tyres; ++i) {
        b.SetColor((i & 1) ? color : Shade(color, 1.6f));
        // Tyres are 0.48 high on a 0.5 pitch, which leaves a dark line between them. Three tyres
        // are centred at 0.25, 0.75 and 1.25, and the blocker is 1.5 high.
        b.Cylinder(base + Vector3(0.0f, 0.25f + 0.5f * i, 0.0f), 0.6f, 0.48f, 10);
    }
    GameObject* node = AddVisual(m_outside, "Tyres" + std::to_string(m_outsideCount++), b.Build());
    Blocker(node, base + Vector3(0.0f, 0.25f * tyres, 0.0f), Vector3(1.2f, 0.5f * tyres, 1.2f));
}

void ArenaBuilder::LampPost(const Vector3& base, float height, const Color& pole, const Color& lamp) {
    MeshBuilder b(m_id + "_Lamp");
    b.SetColor(pole);
    b.Cylinder(base + Vector3(0.0f, height * 0.5f, 0.0f), 0.18f, height, 6);
    b.Box(base + Vector3(0.0f, height, 0.0f), Vector3(2.4f, 0.2f, 0.3f));
    b.SetColor(lamp);
    for (float x : {-1.0f, 0.0f, 1.0f})
        b.Box(base + Vector3(x, height + 0.35f, 0.0f), Vector3(0.6f, 0.5f, 0.4f));
    GameObject* node = AddVisual(m_outside, "Lamp" + std::to_string(m_outsideCount++), b.Build());
    // Two boxes, because a single one as wide as the lamp head would also block the empty space
    // beside the pole.
    Blocker(node, base + Vector3(0.0f, height * 0.5f, 0.0f), Vector3(0.4f, height, 0.4f));
    // Spans from 0.2 under to 0.7 above the pole's top, enclosing the crossbar and the lamps with
    // a small margin.
    Blocker(node, base + Vector3(0.0f, height + 0.25f, 0.0f), Vector3(2.6f, 0.9f, 0.5f));
}

void ArenaBuilder::Tree(const Vector3& base, float height, const Color& trunk, const Color& leaves) {
    MeshBuilder b(m_id + "_Tree");
    b.SetColor(trunk);
    b.Cylinder(base + Vector3(0.0f, height * 0.2f, 0.0f), height * 0.05f, height * 0.4f, 6);
    b.SetColor(leaves);
    b.Cone(base + Vector3(0.0f, height * 0.3f, 0.0f), height * 0.28f, height * 0.45f, 7);
    b.SetColor(Shade(leaves, 1.2f));
    // Starts at 0.55 of the height, inside the lower cone that ends at 0.75, and is 0.45 tall, so
    // the tip lands at the full height.
    b.Cone(base + Vector3(0.0f, height * 0.55f, 0.0f), height * 0.2f, height * 0.45f, 7);
    GameObject* node = AddVisual(m_outside, "Tree" + std::to_string(m_outsideCount++), b.Build());
    // Half the height wide, slightly less than the lower cone's 0.56, so the outermost leaves are
    // not solid.
    Blocker(node, base + Vector3(0.0f, height * 0.5f, 0.0f), Vector3(height * 0.5f, height, height * 0.5f));
}

void ArenaBuilder::Rock(const Vector3& center, float radius, const Color& color) {
    MeshBuilder b(m_id + "_Rock");
    b.SetColor(color);
    // The turn is derived from the radius, so rocks of different size face different ways without
    // a random draw: radius 2 gives 74 degrees. The scale flattens the rock and stretches it along
    // its z.
    b.SetTransform(center, Math::Euler(0.0f, radius * 37.0f, 0.0f), Vector3(1.0f, 0.6f, 1.2f));
    b.IcoSphere(Vector3(0.0f), radius, 0);
    b.ResetTransform();
    GameObject* node = AddVisual(m_outside, "Rock" + std::to_string(m_outsideCount++), b.Build());
    // The longest horizontal half-axis is 1.2 radii, so a box of 2.4 radii contains the rock at
    // any turn and needs no rotation.
    Blocker(node, center, Vector3(2.4f, 1.2f, 2.4f) * radius);
}

void ArenaBuilder::Block(const Vector3& center, const Vector3& size, float headingDegrees,
                         const Color& color) {
    MeshBuilder b(m_id + "_Block");
    b.SetTransform(center, Outward(headingDegrees));
    b.SetColor(color);
    b.Box(Vector3(0.0f), size);
    // Ribs along the sides, like a container's corrugation.
    b.SetColor(Shade(color, 0.75f));
    for (float x = -size.x * 0.5f + 0.6f; x < size.x * 0.5f - 0.3f; x += 1.2f)
        b.Box(Vector3(x, 0.0f, 0.0f), Vector3(0.15f, size.y * 0.96f, size.z + 0.1f));
    b.ResetTransform();
    GameObject* node = AddVisual(m_outside, "Block" + std::to_string(m_outsideCount++), b.Build());
    Blocker(node, center, size + Vector3(0.0f, 0.0f, 0.1f), Outward(headingDegrees));
}

void ArenaBuilder::Chimney(const Vector3& base, float height, float radius, const Color& color) {
    MeshBuilder b(m_id + "_Chimney");
    b.SetColor(color);
    b.Cylinder(base + Vector3(0.0f, height * 0.5f, 0.0f), radius, height, 10);
    b.SetColor(Color(0.8f, 0.15f, 0.1f));
    // A red band from 0.85 to 0.91 of the height, 4 percent wider than the shaft so that it lies
    // outside it. The blocker's width of 2.1 radii covers it.
    b.Cylinder(base + Vector3(0.0f, height * 0.88f, 0.0f), radius * 1.04f, height * 0.06f, 10);
    GameObject* node = AddVisual(m_outside, "Chimney" + std::to_string(m_outsideCount++), b.Build());
    Blocker(node, base + Vector3(0.0f, height * 0.5f, 0.0f), Vector3(2.1f * radius, height, 2.1f * radius));
}

void ArenaBuilder::HillRing(int count, float innerRadius, float outerRadius, float baseY, float minHeight,
                            float maxHeight, const Color& colorA, const Color& colorB, uint32_t seed) {
    MeshBuilder b(m_id + "_Hills");
    for (int i = 0; i < count; ++i) {
        // Each hill takes three seeds in a row, for heading, distance and height, so no two hills
        // share a draw.
        const float jitter = Hash01(seed + i * 3u);
        // The shift is at most 0.6 of the spacing, so hills keep their order: with 12 hills they
        // are 30 degrees apart, shifted by up to 18, and neighbours stay at least 12 apart.
        const float degrees = 360.0f * (i + jitter * 0.6f) / count;
        const float distance = Math::Lerp(innerRadius, outerRadius, Hash01(seed + i * 3u + 1u));
        const float height = Math::Lerp(minHeight, maxHeight, Hash01(seed + i * 3u + 2u));
        // The foot grows with the height: a hill 20 high gets 38. The radii place the hill's
        // centre, so its foot reaches inside innerRadius.
        const float width = height * 1.3f + 12.0f;
        b.SetColor((i & 1) ? colorA : colorB);
        b.Cone(Heading(degrees) * distance + Vector3(0.0f, baseY, 0.0f), width, height, 7);
    }
    // One mesh for the whole ring, without blockers or shadows.
    AddVisual(m_outside, "Hills", b.Build(), false);
}
