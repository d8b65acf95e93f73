// Whole headless matches of the real game (scene, 20 cars, computer pilots, combat, the autopilot on the
// player's stick): wall time per match and speed as a multiple of real time, and the live objects and
// pooled objects left after the first and the last of 50 rounds (equal when nothing leaks across rounds).
// The match counters run from entering "game" (intro and countdown included) to the results; the round
// counters cover the whole round, its menu, garage and results screens too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/pool/pool.h"
#include "core/save_manager.h"
#include "engine/base/log.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "game/match_runner.h"
#include "match_clock.h"
#include "prefabs/game_scene.h"

namespace {

// Level 16: twenty cars on the pit arena.
constexpr int c_twentyCarLevel = 16;

size_t PooledCount(Vosk::Tools::Pool::Pool& pool) {
    size_t count = 0;
    if (!pool.Ids()) return 0;
    for (const std::string& id : pool.Ids()->Ids)
        count += static_cast<size_t>(pool.CountPooled(id));
    return count;
}

void BM_HeadlessMatch20Cars(benchmark::State& state) {
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    engine::World world;
    GameScene scene = BuildGameScene(world);
    world.GetSystem<engine::RenderSystem>().SetDrawing(false);  // as the headless game runs
    MatchRunner runner(world, 1);
    runner.Boot();
    double gameSeconds = 0.0, wallSeconds = 0.0;  // the whole round, screens included
    using Clock = std::chrono::steady_clock;
    derby::bench::MatchClock matchClock;
    matchClock.Watch(runner, world);
    long long rounds = 0, decided = 0, cars = 0;
    size_t objectsAfterFirst = 0, pooledAfterFirst = 0;
    for (auto _ : state) {
        scene.Save->ForceLevel(c_twentyCarLevel);
        const double gameBegin = world.GetTime().GameTime;
        const auto begin = Clock::now();
        const MatchReport report = runner.PlayMatch();
        const auto end = Clock::now();
        wallSeconds += std::chrono::duration<double>(end - begin).count();
        gameSeconds += world.GetTime().GameTime - gameBegin;
        decided += report.Decided ? 1 : 0;
        cars = report.Cars;
        if (++rounds == 1) {
            objectsAfterFirst = world.CountObjects();
            pooledAfterFirst = PooledCount(*scene.Pool);
        }
    }
    state.counters["cars"] = static_cast<double>(cars);
    state.counters["decided_share"] = rounds ? static_cast<double>(decided) / rounds : 0.0;
    state.counters["game_s_per_round"] = rounds ? gameSeconds / rounds : 0.0;
    state.counters["wall_s_per_round"] = rounds ? wallSeconds / rounds : 0.0;
    state.counters["x_real_time_round"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
    state.counters["game_s_per_match"] = rounds ? matchClock.GameSeconds / rounds : 0.0;
    state.counters["wall_s_per_match"] = rounds ? matchClock.WallSeconds / rounds : 0.0;
    state.counters["x_real_time"] =
        matchClock.WallSeconds > 0.0 ? matchClock.GameSeconds / matchClock.WallSeconds : 0.0;
    state.counters["objects_after_first"] = static_cast<double>(objectsAfterFirst);
    state.counters["objects_after_last"] = static_cast<double>(world.CountObjects());
    state.counters["pooled_after_first"] = static_cast<double>(pooledAfterFirst);
    state.counters["pooled_after_last"] = static_cast<double>(PooledCount(*scene.Pool));
}
BENCHMARK(BM_HeadlessMatch20Cars)->Iterations(50)->Unit(benchmark::kSecond);

}  // namespace
