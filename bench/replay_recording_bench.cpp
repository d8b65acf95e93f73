// What recording a round costs a headless match: two worlds play the same seeded 20-car rounds in turn,
// one recording them (encoded and written to a temporary replays folder, as the game does) and one not;
// the counter is the median over the pairs of (recorded CPU time / plain CPU time) - 1, so that the
// machine's noise hits both halves of a pair alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/save_manager.h"
#include "engine/base/log.h"
#include "engine/render/render_system.h"
#include "engine/scene/world.h"
#include "game/match_runner.h"
#include "prefabs/game_scene.h"
#include "replay/replay_store.h"
#include "replay/round_recorder.h"
#include "replay/state_hash.h"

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
    std::string Line;
    // CPU seconds of this thread for one round: the machine's other load does not count in.
    double PlayOne() {
        World->MakeCurrent();
        Scene.Save->ForceLevel(c_twentyCarLevel);
        const double begin = ThreadSeconds();
        Line = Runner.PlayMatch().ToJson().dump();
        return ThreadSeconds() - begin;
    }
    static double ThreadSeconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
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
    int same = 0;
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
        // Recording must not change the round: both halves of a pair play the same one.
        same += plain.Line == recorded.Line ? 1 : 0;
    }
    state.counters["same_round_share"] = ratios.empty() ? 0.0 : static_cast<double>(same) / ratios.size();
    std::sort(ratios.begin(), ratios.end());
    state.counters["overhead_median_pct"] = ratios.empty() ? 0.0 : 100.0 * ratios[ratios.size() / 2];
    state.counters["overhead_min_pct"] = ratios.empty() ? 0.0 : 100.0 * ratios.front();
    state.counters["overhead_max_pct"] = ratios.empty() ? 0.0 : 100.0 * ratios.back();
    state.counters["replay_bytes_last"] = static_cast<double>(bytes);
    state.counters["replay_kb_per_min"] = seconds > 0.0 ? bytes / 1024.0 / (seconds / 60.0) : 0.0;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReplayRecordingOverhead)->Iterations(21)->Unit(benchmark::kSecond);

// The same cost taken apart, without the noise of two whole rounds: during plain 20-car rounds, the
// recorder's per-frame work (reading the frame's input and keeping it) is done after every frame and
// the state hash once per 60 frames; overhead_pct is their CPU time over the rounds' own.
void BM_ReplayRecordingWorkShare(benchmark::State& state) {
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    Player player;
    double hashSeconds = 0.0;
    long long frames = 0;
    std::vector<derby::replay::Frame> kept;
    // The hash is timed where it runs, once a game-second; the per-frame read and keep of the input is
    // timed apart over as many frames (timing each one would cost more than the work itself).
    player.Runner.SetFrameObserver([&] {
        engine::World& world = *player.World;
        kept.push_back(
            {world.GetTime().UnscaledDeltaTime, derby::replay::FrameInput::Read(world.GetInput())});
        if (++frames % 60 != 0) return;
        const double begin = Player::ThreadSeconds();
        benchmark::DoNotOptimize(
            derby::replay::HashState(world, derby::replay::HashesDentOffsets(frames / 60 - 1)));
        hashSeconds += Player::ThreadSeconds() - begin;
    });
    double roundSeconds = 0.0;
    for (auto _ : state) {
        kept.clear();
        roundSeconds += player.PlayOne();
    }
    std::vector<derby::replay::Frame> again;
    const double begin = Player::ThreadSeconds();
    for (long long i = 0; i < frames; ++i)
        again.push_back({1.0f / 60.0f, derby::replay::FrameInput::Read(player.World->GetInput())});
    benchmark::DoNotOptimize(again.data());
    const double readSeconds = Player::ThreadSeconds() - begin;
    const double recordSeconds = hashSeconds + readSeconds;
    state.counters["overhead_pct"] = 100.0 * recordSeconds / std::max(1e-9, roundSeconds - recordSeconds);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["hash_share_of_overhead"] = recordSeconds > 0.0 ? hashSeconds / recordSeconds : 0.0;
}
BENCHMARK(BM_ReplayRecordingWorkShare)->Iterations(10)->Unit(benchmark::kSecond);

}  // namespace
