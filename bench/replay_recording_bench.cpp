// What recording a round costs a headless match: two worlds play the same seeded 20-car rounds in turn,
// one recording them (encoded and written to a temporary replays folder, as the game does) and one not;
// the counter is the median over the pairs of (recorded wall time / plain wall time) - 1, so that the
// machine's noise hits both halves of a pair alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/save_manager.h"
#include "engine/render/render_system.h"
#include "engine/scene/log.h"
#include "engine/scene/world.h"
#include "game/match_runner.h"
#include "prefabs/game_scene.h"
#include "replay/replay_store.h"
#include "replay/round_recorder.h"

namespace {

constexpr int c_twentyCarLevel = 16;

struct Player {
    std::unique_ptr<engine::World> World = std::make_unique<engine::World>();
    GameScene Scene = BuildGameScene(*World);
    MatchRunner Runner{*World, 1};

    Player() {
        World->GetSystem<engine::RenderSystem>().SetDrawing(false);
        Runner.Boot();
    }
    double PlayOne() {
        World->MakeCurrent();
        Scene.Save->ForceLevel(c_twentyCarLevel);
        const auto begin = std::chrono::steady_clock::now();
        Runner.PlayMatch();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
};

void BM_ReplayRecordingOverhead(benchmark::State& state) {
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "derby-replay-bench";
    std::filesystem::remove_all(folder);
    Player plain;
    Player recorded;
    derby::replay::ReplayStore store(folder / derby::replay::ReplayStore::c_folderName);
    size_t bytes = 0;
    double seconds = 0.0;
    recorded.World->GetSystem<derby::replay::RoundRecorder>().Start(
        "bench", 1, [&](const derby::replay::Replay& round) {
            std::string why;
            const auto path = store.Keep(round, why);
            if (!path.empty()) bytes = std::filesystem::file_size(path);
            double s = 0.0;
            for (const auto& f : round.Frames)
                s += f.FrameTime;
            seconds = s;
        });
    std::vector<double> ratios;
    for (auto _ : state) {
        // Alternating which one goes first keeps a warming cache or a busy neighbour from favouring one.
        double a = 0.0, b = 0.0;
        if (ratios.size() % 2 == 0) {
            a = plain.PlayOne();
            b = recorded.PlayOne();
        } else {
            b = recorded.PlayOne();
            a = plain.PlayOne();
        }
        ratios.push_back(b / a - 1.0);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["overhead_median_pct"] = ratios.empty() ? 0.0 : 100.0 * ratios[ratios.size() / 2];
    state.counters["overhead_min_pct"] = ratios.empty() ? 0.0 : 100.0 * ratios.front();
    state.counters["overhead_max_pct"] = ratios.empty() ? 0.0 : 100.0 * ratios.back();
    state.counters["replay_bytes_last"] = static_cast<double>(bytes);
    state.counters["replay_kb_per_min"] = seconds > 0.0 ? bytes / 1024.0 / (seconds / 60.0) : 0.0;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReplayRecordingOverhead)->Iterations(9)->Unit(benchmark::kSecond);

}  // namespace
