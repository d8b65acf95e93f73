/*
 * Assembles the body, window and wheel meshes of one car from boxes and wheel shapes sized by its
 * tuning. BuildCarMeshes turns the tuning into a Frame of proportions, hands a body builder and a
 * glass builder to the function of the chosen style, then adds the wheels, which are made alike
 * for every style. The body builder remembers the sub-mesh selected last, so call order decides
 * the material: Cabin leaves it on paint, Bumpers and Lights leave it on trim. The style functions
 * also report the engine point and roof height, from which the car template places guns, damage
 * zones, smoke and trail. The materials are made separately, once, and shared.
 */
#include "prefabs/cars/car_meshes.h"

#include <algorithm>

#include "engine/render/mesh_builder.h"

using engine::MeshBuilder;
using engine::Vector3;

namespace {
// Sub-mesh numbers of the body. They must keep the order of the material list the car template
// gives the body node: paint, then trim.
constexpr int c_paint = 0;
constexpr int c_trim = 1;

// The proportions every style starts from.
struct Frame {
    float W, H, L;  // body extents
    float r;        // wheel radius
    float bottom;   // underside of the chassis
    float wheelX, wheelZ;
};

// Derives the shared proportions. The wheel centre is set in by 0.45 of the wheel width, so the
// outer face stands 0.05 of that width beyond the body: with a body 2 wide and a wheel 0.3 wide,
// wheelX is 0.865 and the face is at 1.015.
Frame MakeFrame(const CarTuning& t) {
    Frame f;
    f.W = t.BodySize.x;
    f.H = t.BodySize.y;
    f.L = t.BodySize.z;
    f.r = t.WheelRadius;
    f.bottom = t.WheelRadius * 0.55f;
    f.wheelX = f.W * 0.5f - t.WheelWidth * 0.45f;
    f.wheelZ = f.L * 0.32f;
    return f;
}

// Box from (x0, y0, z0) to (x1, y1, z1).
void Span(MeshBuilder& b, float x0, float y0, float z0, float x1, float y1, float z1) {
    // Box wants a centre and full extents. Pass the lower corner first on each axis, or an extent
    // turns negative.
    b.Box(Vector3((x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f), Vector3(x1 - x0, y1 - y0, z1 - z0));
}

// Each bumper reaches 0.05 into the body and 0.12 beyond it, so no gap shows at the joint. For a
// length of 4 the front one runs from z 1.95 to 2.12.
void Bumpers(MeshBuilder& b, const Frame& f, float height, float width) {
    b.SetSubMesh(c_trim);
    Span(b, -width * 0.5f, f.bottom, f.L * 0.5f - 0.05f, width * 0.5f, f.bottom + height, f.L * 0.5f + 0.12f);
    Span(b, -width * 0.5f, f.bottom, -f.L * 0.5f - 0.12f, width * 0.5f, f.bottom + height,
         -f.L * 0.5f + 0.05f);
}

// Takes the centre of the lamps. At 0.06 deep, a z of 0.01 past the nose leaves 0.04 showing and
// 0.02 sunk in.
void Lights(MeshBuilder& b, const Frame& f, float y, float z) {
    b.SetSubMesh(c_trim);
    float x = f.W * 0.5f - 0.3f;
    b.Box(Vector3(-x, y, z), Vector3(0.3f, 0.15f, 0.06f));
    b.Box(Vector3(x, y, z), Vector3(0.3f, 0.15f, 0.06f));
}

// A cabin: paint block with a glass band around it, slightly proud of the paint.
void Cabin(MeshBuilder& paint, MeshBuilder& glass, float width, float y0, float y1, float z0, float z1) {
    paint.SetSubMesh(c_paint);
    Span(paint, -width * 0.5f, y0, z0, width * 0.5f, y1, z1);
    // The glass covers the cabin from 20% to 88% of its height: between 1.0 and 2.0 that is 1.2 to
    // 1.88, leaving a painted sill and roof edge.
    float band0 = y0 + (y1 - y0) * 0.2f, band1 = y1 - (y1 - y0) * 0.12f;
    // The extra 0.02 per side keeps the glass off the paint's planes; coinciding faces would
    // flicker.
    Span(glass, -width * 0.5f - 0.02f, band0, z0 - 0.02f, width * 0.5f + 0.02f, band1, z1 + 0.02f);
}

void BuildRally(MeshBuilder& b, MeshBuilder& g, const Frame& f, CarMeshes& out) {
    float deck = f.bottom + (f.H - f.bottom) * 0.45f;
    b.SetSubMesh(c_paint);
    Span(b, -f.W * 0.5f, f.bottom, -f.L * 0.5f, f.W * 0.5f, deck, f.L * 0.5f);
    Cabin(b, g, f.W * 0.8f, deck, f.H - 0.05f, -f.L * 0.25f, f.L * 0.18f);
    // Still paint, because Cabin selected it. The scoop ends 0.03 above f.H, and BodyTop does not
    // count it.
    b.Box(Vector3(0.0f, f.H - 0.02f, f.L * 0.0f), Vector3(0.4f, 0.1f, 0.5f));  // roof scoop
    // Rear wing on two posts.
    b.SetSubMesh(c_trim);
    b.Box(Vector3(-0.5f, deck + 0.15f, -f.L * 0.45f), Vector3(0.08f, 0.3f, 0.1f));
    b.Box(Vector3(0.5f, deck + 0.15f, -f.L * 0.45f), Vector3(0.08f, 0.3f, 0.1f));
    // The blade starts at deck + 0.29, just below the post tops at deck + 0.3, so the parts join.
    b.Box(Vector3(0.0f, deck + 0.32f, -f.L * 0.46f), Vector3(f.W * 0.95f, 0.06f, 0.4f));
    Bumpers(b, f, 0.25f, f.W * 0.95f);
    Lights(b, f, deck - 0.12f, f.L * 0.5f + 0.01f);
    out.EnginePoint = Vector3(0.0f, deck, f.L * 0.35f);
    out.BodyTop = f.H;
}

void BuildMuscle(MeshBuilder& b, MeshBuilder& g, const Frame& f, CarMeshes& out) {
    float deck = f.bottom + (f.H - f.bottom) * 0.42f;
    b.SetSubMesh(c_paint);
    Span(b, -f.W * 0.5f, f.bottom, -f.L * 0.5f, f.W * 0.5f, deck, f.L * 0.5f);
    // Long hood with a scoop; the cabin sits well back.
    Cabin(b, g, f.W * 0.76f, deck, f.H - 0.02f, -f.L * 0.32f, f.L * 0.05f);
    b.Box(Vector3(0.0f, deck + 0.1f, f.L * 0.27f), Vector3(0.6f, 0.2f, 0.8f));
    b.SetSubMesh(c_trim);
    // The stripes rise only 0.015 above the deck. Their rear ends run under the cabin, which
    // starts at 0.05 of the length.
    b.Box(Vector3(-0.25f, deck + 0.005f, f.L * 0.2f), Vector3(0.18f, 0.02f, f.L * 0.55f));  // stripes
    b.Box(Vector3(0.25f, deck + 0.005f, f.L * 0.2f), Vector3(0.18f, 0.02f, f.L * 0.55f));
    b.Box(Vector3(0.0f, deck + 0.05f, -f.L * 0.48f), Vector3(f.W * 0.9f, 0.08f, 0.2f));  // duck tail
    Bumpers(b, f, 0.2f, f.W * 1.0f);
    Lights(b, f, deck - 0.1f, f.L * 0.5f + 0.01f);
    out.EnginePoint = Vector3(0.0f, deck, f.L * 0.3f);
    out.BodyTop = f.H;
}

void BuildPickup(MeshBuilder& b, MeshBuilder& g, const Frame& f, CarMeshes& out) {
    float deck = f.bottom + (f.H - f.bottom) * 0.45f;
    b.SetSubMesh(c_paint);
    // Hood and cabin in front, open bed behind.
    Span(b, -f.W * 0.5f, f.bottom, 0.0f, f.W * 0.5f, deck, f.L * 0.5f);
    Cabin(b, g, f.W * 0.92f, deck, f.H, -f.L * 0.05f, f.L * 0.22f);
    // The hood block stops at z = 0, so the bed needs its own low floor and three walls; the
    // block's rear face closes the front.
    Span(b, -f.W * 0.5f, f.bottom, -f.L * 0.5f, f.W * 0.5f, f.bottom + 0.25f, 0.0f);  // bed floor
    float wall = 0.1f, top = deck + 0.1f;
    Span(b, -f.W * 0.5f, f.bottom, -f.L * 0.5f, -f.W * 0.5f + wall, top, 0.0f);
    Span(b, f.W * 0.5f - wall, f.bottom, -f.L * 0.5f, f.W * 0.5f, top, 0.0f);
    Span(b, -f.W * 0.5f, f.bottom, -f.L * 0.5f, f.W * 0.5f, top, -f.L * 0.5f + wall);
    b.SetSubMesh(c_trim);
    // Roll bar behind the cabin.
    b.Box(Vector3(-f.W * 0.4f, (top + f.H) * 0.5f, -f.L * 0.1f), Vector3(0.1f, f.H - top, 0.1f));
    // The posts span from the wall top to f.H, so the body must be taller than deck + 0.1.
    b.Box(Vector3(f.W * 0.4f, (top + f.H) * 0.5f, -f.L * 0.1f), Vector3(0.1f, f.H - top, 0.1f));
    b.Box(Vector3(0.0f, f.H - 0.05f, -f.L * 0.1f), Vector3(f.W * 0.85f, 0.1f, 0.1f));
    Bumpers(b, f, 0.3f, f.W * 1.02f);
    Lights(b, f, deck - 0.15f, f.L * 0.5f + 0.01f);
    out.EnginePoint = Vector3(0.0f, deck, f.L * 0.38f);
    out.BodyTop = f.H;
}

void BuildCity(MeshBuilder& b, MeshBuilder& g, const Frame& f, CarMeshes& out) {
    float deck = f.bottom + (f.H - f.bottom) * 0.42f;
    b.SetSubMesh(c_paint);
    Span(b, -f.W * 0.5f, f.bottom, -f.L * 0.5f, f.W * 0.5f, deck, f.L * 0.5f);
    // Tall bubble cabin over most of the length, short nose.
    Cabin(b, g, f.W * 0.9f, deck, f.H, -f.L * 0.45f, f.L * 0.22f);
    b.SetSubMesh(c_trim);
    b.Box(Vector3(0.0f, f.H + 0.03f, -f.L * 0.1f), Vector3(f.W * 0.6f, 0.06f, f.L * 0.4f));  // roof rack
    Bumpers(b, f, 0.22f, f.W * 1.02f);
    Lights(b, f, deck - 0.1f, f.L * 0.5f + 0.01f);
    out.EnginePoint = Vector3(0.0f, deck, f.L * 0.38f);
    // Includes the roof rack, which is 0.06 high and stands on f.H.
    out.BodyTop = f.H + 0.06f;
}

// Uses no Cabin: the box body itself reaches f.H and the glass wraps only its front part. That
// glass runs from hood + 0.1 to f.H - 0.2, so the body must rise more than 0.3 above the hood.
void BuildVan(MeshBuilder& b, MeshBuilder& g, const Frame& f, CarMeshes& out) {
    float hood = f.bottom + (f.H - f.bottom) * 0.4f;
    b.SetSubMesh(c_paint);
    Span(b, -f.W * 0.5f, f.bottom, -f.L * 0.5f, f.W * 0.5f, f.H, f.L * 0.3f);  // box body
    Span(b, -f.W * 0.5f, f.bottom, f.L * 0.3f, f.W * 0.5f, hood, f.L * 0.5f);  // short hood
    // Windscreen and front side windows only.
    Span(g, -f.W * 0.5f - 0.02f, hood + 0.1f, f.L * 0.15f, f.W * 0.5f + 0.02f, f.H - 0.2f,
         f.L * 0.3f + 0.02f);
    b.SetSubMesh(c_trim);
    b.Box(Vector3(0.0f, f.bottom + (f.H - f.bottom) * 0.55f, -f.L * 0.1f),
          Vector3(f.W + 0.02f, 0.12f, f.L * 0.7f));
    Bumpers(b, f, 0.3f, f.W * 1.02f);
    Lights(b, f, hood - 0.15f, f.L * 0.5f + 0.01f);
    out.EnginePoint = Vector3(0.0f, hood, f.L * 0.4f);
    out.BodyTop = f.H;
}

void BuildMonster(MeshBuilder& b, MeshBuilder& g, const Frame& f, CarMeshes& out) {
    // A small pickup body high over the huge wheels.
    float chassis = f.r * 1.25f;
    // Heights here count from chassis, not f.bottom: a wheel radius of 0.8 gives 1.0 instead of
    // 0.44. f.H must exceed chassis for the deck and cabin to have height.
    float deck = chassis + (f.H - chassis) * 0.45f;
    float bodyW = f.W * 0.8f;
    b.SetSubMesh(c_paint);
    Span(b, -bodyW * 0.5f, chassis, -f.L * 0.45f, bodyW * 0.5f, deck, f.L * 0.45f);
    Cabin(b, g, bodyW * 0.9f, deck, f.H, -f.L * 0.15f, f.L * 0.15f);
    b.SetSubMesh(c_trim);
    // Frame rails and axles.
    b.Box(Vector3(-bodyW * 0.3f, chassis - 0.15f, 0.0f), Vector3(0.15f, 0.3f, f.L * 0.9f));
    b.Box(Vector3(bodyW * 0.3f, chassis - 0.15f, 0.0f), Vector3(0.15f, 0.3f, f.L * 0.9f));
    // Axles lie at wheel-centre height and follow wheelZ, so they stay in line with the wheels.
    b.Box(Vector3(0.0f, f.r, f.wheelZ), Vector3(f.W * 0.8f, 0.15f, 0.15f));
    b.Box(Vector3(0.0f, f.r, -f.wheelZ), Vector3(f.W * 0.8f, 0.15f, 0.15f));
    Lights(b, f, deck + 0.1f, f.L * 0.45f + 0.01f);
    out.EnginePoint = Vector3(0.0f, deck, f.L * 0.32f);
    out.BodyTop = f.H;
}
}  // namespace

CarMeshes BuildCarMeshes(const CarTuning& tuning) {
    Frame f = MakeFrame(tuning);
    CarMeshes out;
    MeshBuilder body(tuning.Id + "_body");
    MeshBuilder glass(tuning.Id + "_windows");
    // A new style needs a case here. Without one the body and glass builders receive no shapes and
    // BodyTop keeps its default of 1.0, though the wheels are still built.
    switch (tuning.Style) {
        case CarStyle::Rally:
            BuildRally(body, glass, f, out);
            break;
        case CarStyle::Muscle:
            BuildMuscle(body, glass, f, out);
            break;
        case CarStyle::Pickup:
            BuildPickup(body, glass, f, out);
            break;
        case CarStyle::City:
            BuildCity(body, glass, f, out);
            break;
        case CarStyle::Van:
            BuildVan(body, glass, f, out);
            break;
        case CarStyle::Monster:
            BuildMonster(body, glass, f, out);
            break;
    }
    out.Body = body.Build();
    out.Windows = glass.Build();

    MeshBuilder wheel(tuning.Id + "_wheel");
    wheel.SetSubMesh(0).Wheel(Vector3(0.0f), f.r, tuning.WheelWidth, 10);
    // The hub is 0.04 wider than the tyre and so shows 0.02 on each side; at equal width its faces
    // would coincide with the tyre's.
    wheel.SetSubMesh(1).Wheel(Vector3(0.0f), f.r * 0.5f, tuning.WheelWidth + 0.04f, 6);
    out.Wheel = wheel.Build();

    // Centres sit one radius up, so the tyres just touch the ground at y = 0.
    out.WheelFrontL = Vector3(-f.wheelX, f.r, f.wheelZ);
    out.WheelFrontR = Vector3(f.wheelX, f.r, f.wheelZ);
    out.WheelBackL = Vector3(-f.wheelX, f.r, -f.wheelZ);
    out.WheelBackR = Vector3(f.wheelX, f.r, -f.wheelZ);
    return out;
}

const CarMaterials& GetCarMaterials() {
    // Built on the first call and kept until the program ends. All cars hold these same objects,
    // so changing one here recolours every car that uses it.
    static const CarMaterials materials = [] {
        using engine::Color;
        using engine::Material;
        using engine::MaterialKind;
        CarMaterials m;
        m.Paint = Material::Create("CarPaint", MaterialKind::Lit, Color::White());
        m.Trim = Material::Create("CarTrim", MaterialKind::Lit, Color(0.16f, 0.16f, 0.18f));
        m.Glass = Material::Create("CarGlass", MaterialKind::Transparent, Color(0.45f, 0.65f, 0.8f, 0.75f));
        m.Tyre = Material::Create("CarTyre", MaterialKind::Lit, Color(0.08f, 0.08f, 0.08f));
        m.Hub = Material::Create("CarHub", MaterialKind::Lit, Color(0.7f, 0.7f, 0.72f));
        m.Trail = Material::Create("CarTrail", MaterialKind::Particle, Color(1.0f, 1.0f, 1.0f, 0.6f));
        m.Flash = Material::Create("CarMuzzleFlash", MaterialKind::Particle, Color(1.0f, 0.9f, 0.5f));
        return m;
    }();
    return materials;
}
