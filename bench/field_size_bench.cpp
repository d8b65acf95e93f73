// Whole headless matches of the real game with 20, 100 and 200 cars (the field size of `--cars`, on the
// twenty-car level's arena, which grows with the field past twenty): the cost of a match per car and per
// game second, so that a cost linear in the cars reads as the same figure at every size. The match counters
// run from entering "game" (intro and countdown included) to the results.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/save_manager.h"
#include "engine/render/render_system.h"
#include "engine/scene/log.h"
#include "engine/scene/world.h"
#include "game/level_manager.h"
#include "game/match_runner.h"
#include "prefabs/game_scene.h"

namespace {

constexpr int c_twentyCarLevel = 16;

void BM_HeadlessMatchFieldSize(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    engine::World world;
    GameScene scene = BuildGameScene(world);
    scene.Levels->SetFieldSize(cars);
    world.GetSystem<engine::RenderSystem>().SetDrawing(false);  // as the headless game runs
    MatchRunner runner(world, 1);
    runner.Boot();
    using Clock = std::chrono::steady_clock;
    Clock::time_point matchBegin;
    double matchGameBegin = 0.0, matchGameSeconds = 0.0, matchWallSeconds = 0.0;
    runner.SetMilestoneObserver([&](const char* milestone) {
        const std::string name = milestone;
        if (name == "game") {
            matchBegin = Clock::now();
            matchGameBegin = world.GetTime().GameTime;
        } else if (name == "results") {
            matchWallSeconds += std::chrono::duration<double>(Clock::now() - matchBegin).count();
            matchGameSeconds += world.GetTime().GameTime - matchGameBegin;
        }
    });
    long long rounds = 0, decided = 0, reported = 0;
    for (auto _ : state) {
        scene.Save->ForceLevel(c_twentyCarLevel);
        const MatchReport report = runner.PlayMatch();
        decided += report.Decided ? 1 : 0;
        reported = report.Cars;
        ++rounds;
    }
    state.counters["cars"] = static_cast<double>(reported);
    state.counters["decided_share"] = rounds ? static_cast<double>(decided) / rounds : 0.0;
    state.counters["game_s_per_match"] = rounds ? matchGameSeconds / rounds : 0.0;
    state.counters["x_real_time"] = matchWallSeconds > 0.0 ? matchGameSeconds / matchWallSeconds : 0.0;
    state.counters["ms_per_car_game_s"] =
        matchGameSeconds > 0.0 ? matchWallSeconds * 1000.0 / (cars * matchGameSeconds) : 0.0;
}
BENCHMARK(BM_HeadlessMatchFieldSize)->Arg(20)->Arg(100)->Arg(200)->Iterations(4)->Unit(benchmark::kSecond);

}  // namespace
