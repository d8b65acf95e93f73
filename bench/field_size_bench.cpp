// Whole headless matches of the real game with 20, 100 and 200 cars (the field size of `--cars`, on the
// twenty-car level's arena, which grows with the field past twenty): the cost of a match per car and per
// game second, so that a cost linear in the cars reads as the same figure at every size. The match counters
// run from entering "game" (intro and countdown included) to the results.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/save_manager.h"
#include "engine/base/log.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "game/level_manager.h"
#include "game/match_runner.h"
#include "match_clock.h"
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
    derby::bench::MatchClock matchClock;
    matchClock.Watch(runner, world);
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
    state.counters["game_s_per_match"] = rounds ? matchClock.GameSeconds / rounds : 0.0;
    state.counters["x_real_time"] =
        matchClock.WallSeconds > 0.0 ? matchClock.GameSeconds / matchClock.WallSeconds : 0.0;
    state.counters["ms_per_car_game_s"] =
        matchClock.GameSeconds > 0.0 ? matchClock.WallSeconds * 1000.0 / (cars * matchClock.GameSeconds)
                                     : 0.0;
}
BENCHMARK(BM_HeadlessMatchFieldSize)->Arg(20)->Arg(100)->Arg(200)->Iterations(4)->Unit(benchmark::kSecond);

}  // namespace
