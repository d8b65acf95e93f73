// Frame cost of the renderer: twenty low-poly cars (body, cabin, four wheels) driving round a disc arena
// under a shadow-casting sun, drawn at 1280x720 offscreen (Mesa llvmpipe), against the gather alone
// with the null backend. Counters: draw calls and triangles per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/base/log.h"
#include "engine/platform/gl_backend.h"
#include "engine/platform/offscreen_context.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "scenarios/offscreen_gl.h"

namespace {
using engine::Color;
using engine::Vector3;

constexpr int c_cars = 20;
constexpr int c_width = 1280;
constexpr int c_height = 720;
constexpr float c_arenaRadius = 40.0f;

// Moves its object round the origin at 20 degrees per second of game time, whatever the Radius, so
// a lap takes 18 seconds and cars further out move faster. Angle is in degrees and is turned to
// radians only for the sine and cosine.
class Driver : public engine::ComponentOf<Driver> {
public:
    float Angle = 0.0f;
    float Radius = 20.0f;
    void Update() override {
        Angle += 20.0f * engine::Time::DeltaTime();
        const float a = Angle * engine::Math::Deg2Rad;
        GetTransform()->SetPosition({std::cos(a) * Radius, 0.0f, std::sin(a) * Radius});
        // The yaw is the negated angle so that the car's long Z axis stays along the circle. At
        // Angle 0 the car stands at (Radius, 0, 0) unturned and its motion starts toward +Z; with
        // a positive yaw it would slide across its path on parts of the lap.
        GetTransform()->SetEulerAngles({0.0f, -Angle, 0.0f});
    }
};

// Hangs one renderer under `parent`, with `at` in the parent's space, so moving the car moves its
// parts. Mesh and material stay shared between cars; the paint goes in as this renderer's override
// of slot 0, and a null `paint` leaves the material's own colour.
void AddPart(engine::GameObject* parent, const char* name, std::shared_ptr<engine::Mesh> mesh,
             std::shared_ptr<engine::Material> material, const Vector3& at, const Color* paint) {
    auto* go = parent->AddChild(name);
    go->GetTransform()->SetLocalPosition(at);
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(std::move(material));
    if (paint) r->SetColorOverride(0, *paint);
}

// Gives the GL and null benchmarks the same scene. Each mesh and material is built once and
// shared: 20 cars of six parts make 120 renderers, plus one for the arena, from only four meshes.
void BuildScene(engine::World& world) {
    world.GetApplication().ScreenWidth = c_width;
    world.GetApplication().ScreenHeight = c_height;
    auto lit = engine::Material::Create("Car", engine::MaterialKind::Lit);
    auto tyre = engine::Material::Create("Tyre", engine::MaterialKind::Lit, Color(0.1f, 0.1f, 0.1f));
    auto ground = engine::Material::Create("Ground", engine::MaterialKind::Lit, Color(0.55f, 0.5f, 0.4f));
    auto body = engine::MeshBuilder("Body").Box({0, 0, 0}, {1.8f, 0.6f, 4.0f}).Build();
    auto cabin = engine::MeshBuilder("Cabin").Box({0, 0, 0}, {1.5f, 0.5f, 2.0f}).Build();
    auto wheel = engine::MeshBuilder("Wheel").Wheel({0, 0, 0}, 0.4f, 0.3f, 10).Build();
    auto arena = engine::MeshBuilder("Arena")
                     .Disc({0, 0, 0}, c_arenaRadius, 48)
                     .Tube({0, 0, 0}, c_arenaRadius, 2.0f, 48, true)
                     .Build();

    auto* floor = world.CreateGameObject("Arena");
    floor->AddComponent<engine::MeshFilter>()->SetSharedMesh(arena);
    floor->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(ground);

    for (int i = 0; i < c_cars; ++i) {
        auto* car = world.CreateGameObject("Car" + std::to_string(i));
        auto* driver = car->AddComponent<Driver>();
        // Starts the cars 18 degrees apart (360 / 20), so car 5 begins at 90. As they all turn at
        // the same rate, the spacing holds through the run.
        driver->Angle = 360.0f * static_cast<float>(i) / c_cars;
        // Four lanes at radii 10, 16, 22 and 28, all inside the arena's 40. Cars in one lane are
        // four numbers apart, hence 72 degrees, and never close up.
        driver->Radius = 10.0f + static_cast<float>(i % 4) * 6.0f;
        const Color paint(0.2f + 0.04f * static_cast<float>(i), 0.3f, 0.9f - 0.03f * static_cast<float>(i));
        AddPart(car, "Body", body, lit, {0, 0.7f, 0}, &paint);
        AddPart(car, "Cabin", cabin, lit, {0, 1.25f, -0.3f}, &paint);
        const Vector3 wheels[] = {
            {-0.9f, 0.4f, 1.3f}, {0.9f, 0.4f, 1.3f}, {-0.9f, 0.4f, -1.3f}, {0.9f, 0.4f, -1.3f}};
        for (const Vector3& w : wheels)
            AddPart(car, "Wheel", wheel, tyre, w, nullptr);
    }
    auto* cam = world.CreateGameObject("Camera");
    cam->GetTransform()->SetPosition({0, 35, -45});
    cam->GetTransform()->LookAt({0, 0, 0});
    cam->AddComponent<engine::Camera>()->FieldOfView = 50.0f;
    auto* sun = world.CreateGameObject("Sun");
    sun->GetTransform()->SetEulerAngles({50, 150, 0});  // shadows fall toward the camera, in view
    sun->AddComponent<engine::Light>();
}

void GlFrame(benchmark::State& state, bool shadows) {
    engine::LogCapture quiet;
    std::string why;
    auto context =
        derby::scenarios::OpenOffscreenGl(c_width, c_height, &why, derby::scenarios::VideoDriver::UsersFirst);
    if (!context) {
        // SkipWithError only marks the run as failed, so the return is what keeps the code from
        // going on with a null context.
        state.SkipWithError(("no GL context: " + why).c_str());
        return;
    }
    {
        // The world holds the GL backend, so it lives in an inner block and is destroyed while the
        // context still exists.
        engine::World world;
        BuildScene(world);
        auto& rs = world.GetSystem<engine::RenderSystem>();
        rs.SetBackend(engine::platform::GlRenderBackend::Create(&why));
        // BuildScene creates a single light, so the lookup by type finds the sun. The flag is set
        // before the first step so that the warm-up frame already matches the measured ones.
        world.FindObjectOfType<engine::Light>()->Shadows = shadows;
        world.Step(1.0f / 60.0f);  // first frame uploads the meshes
        for (auto _ : state) {
            context->Bind();
            world.Step(1.0f / 60.0f);
            benchmark::DoNotOptimize(context->ReadPixel(0, 0));  // waits for the frame to finish
        }
        state.counters["draw_calls"] = rs.LastStats().DrawCalls;
        state.counters["triangles"] = static_cast<double>(rs.LastStats().Triangles);
        state.SetLabel(context->RendererName());
        // DERBY_BENCH_SHOT=file.png keeps the last frame for a look at what was measured.
        if (const char* shot = std::getenv("DERBY_BENCH_SHOT")) context->SavePng(shot);
    }
}

void BM_GlFrame20CarsShadows(benchmark::State& state) {
    GlFrame(state, true);
}
void BM_GlFrame20CarsNoShadows(benchmark::State& state) {
    GlFrame(state, false);
}

// The same frames with the null backend: the engine's CPU side (updates, gathering the render list).
void BM_NullFrame20Cars(benchmark::State& state) {
    engine::LogCapture quiet;
    engine::World world;
    BuildScene(world);
    // One untimed step, as in GlFrame, keeps first-frame work out of the loop.
    world.Step(1.0f / 60.0f);
    auto& rs = world.GetSystem<engine::RenderSystem>();
    for (auto _ : state)
        world.Step(1.0f / 60.0f);
    state.counters["draw_calls"] = rs.LastStats().DrawCalls;
    state.counters["triangles"] = static_cast<double>(rs.LastStats().Triangles);
}

BENCHMARK(BM_GlFrame20CarsShadows)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_GlFrame20CarsNoShadows)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NullFrame20Cars)->Unit(benchmark::kMicrosecond);

}  // namespace
