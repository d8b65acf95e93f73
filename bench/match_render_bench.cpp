// The real game's picture: a 20-car match of the game scene (arena, scenery, HUD, cars driven by their
// pilots and the autopilot) drawn at 1280x720 through the GL backend on whatever GL the machine has
// (Mesa's software renderer on a machine without a GPU). One iteration is one whole game frame.
// DERBY_BENCH_SIZE=WxH draws at another size.
// DERBY_BENCH_SHADOW=N sets the shadow map's size (default 2048) to see what the shadow pass costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/save_manager.h"
#include "core/state_manager.h"
#include "engine/base/log.h"
#include "engine/platform/gl_backend.h"
#include "engine/platform/offscreen_context.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "game/cars_manager.h"
#include "game/match_runner.h"
#include "game/progression_manager.h"
#include "prefabs/game_scene.h"
#include "scenarios/offscreen_gl.h"

namespace {

// CPU seconds spent by every thread of the process (ours and the software rasteriser's): on a shared
// machine this shows the work a frame costs even when other load stretches the wall-clock time.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int c_width = 1280;
constexpr int c_height = 720;

// DERBY_BENCH_SIZE=WxH draws at another size (the web benchmark compares a phone's 1082x2402).
void BenchSize(int& width, int& height) {
    width = c_width;
    height = c_height;
    if (const char* size = std::getenv("DERBY_BENCH_SIZE")) {
        int w = 0, h = 0;
        if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
            width = w;
            height = h;
        }
    }
}

void BM_GlMatchFrame20Cars(benchmark::State& state) {
    engine::LogCapture quiet;
    std::string why;
    int width = 0, height = 0;
    BenchSize(width, height);
    auto context =
        derby::scenarios::OpenOffscreenGl(width, height, &why, derby::scenarios::VideoDriver::UsersFirst);
    if (!context) {
        state.SkipWithError(("no GL context: " + why).c_str());
        return;
    }
    engine::World world;
    world.GetApplication().ScreenWidth = width;
    world.GetApplication().ScreenHeight = height;
    GameScene scene = BuildGameScene(world);
    auto backend = engine::platform::GlRenderBackend::Create(&why);
    if (const char* size = std::getenv("DERBY_BENCH_SHADOW")) backend->SetShadowMapSize(std::atoi(size));
    world.GetSystem<engine::RenderSystem>().SetBackend(std::move(backend));
    MatchRunner runner(world, 1);
    runner.Boot();
    scene.Save->ForceLevel(16);  // twenty cars in the pit
    scene.States->ChangeState("garage");
    ProgressionManager* progression = ProgressionManager::Instance();
    progression->EquipCar(progression->GetEquipedCar());
    scene.States->ChangeState("game");
    // Through the countdown into the running match.
    for (int frame = 0; frame < 60 * 9; ++frame) {
        context->Bind();
        world.Step(1.0f / 60.0f);
    }
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        context->Bind();
        world.Step(1.0f / 60.0f);
        benchmark::DoNotOptimize(context->ReadPixel(0, 0));  // waits for the frame to finish
    }
    const double cpuSeconds = ProcessCpuSeconds() - cpuStart;
    state.counters["all_threads_cpu_ms"] = cpuSeconds * 1e3 / static_cast<double>(state.iterations());
    const auto& stats = world.GetSystem<engine::RenderSystem>().LastStats();
    state.counters["cars_alive"] = scene.Cars ? scene.Cars->CarsAlive() : 0;
    state.counters["draw_calls"] = stats.DrawCalls;
    state.counters["triangles"] = static_cast<double>(stats.Triangles);
    state.SetLabel(context->RendererName());
    if (const char* shot = std::getenv("DERBY_BENCH_SHOT")) context->SavePng(shot);
}
BENCHMARK(BM_GlMatchFrame20Cars)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

}  // namespace
