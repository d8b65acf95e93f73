// Start-up cost of the synthesized sound bank: every recipe rendered once, as the game does at launch.
#include <benchmark/benchmark.h>

#include "fx/sound_bank.h"
#include "fx/sound_synth.h"

namespace {

// The bank is created inside the loop, so its construction and destruction are timed along with
// BuildAll.
void BM_SoundBankBuildAll(benchmark::State& state) {
    size_t samples = 0;
    for (auto _ : state) {
        Vosk::Sound::SoundBank bank;
        bank.BuildAll();
        benchmark::DoNotOptimize(bank.ClipCount());
        // Starting from zero in each pass makes the counters describe one bank, not the sum over
        // the iterations.
        samples = 0;
        for (const auto& name : Vosk::Sound::SoundSynth::RecipeNames())
            samples += bank.GetClip(name)->SampleCount();
    }
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["audio_seconds"] = static_cast<double>(samples) / Vosk::Sound::c_synthSampleRate;
}
BENCHMARK(BM_SoundBankBuildAll)->Unit(benchmark::kMillisecond);

// Calls the synthesizer directly, with no bank, so one recipe's cost shows on its own.
// BENCHMARK_CAPTURE passes the string as `recipe`; the identifier before it only names the run.
void BM_SoundRecipe(benchmark::State& state, const char* recipe) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Vosk::Sound::SoundSynth::Render(recipe));
}
BENCHMARK_CAPTURE(BM_SoundRecipe, main_theme, "main-theme")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoundRecipe, game_loop, "game-loop")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoundRecipe, explosion1, "explosion1")->Unit(benchmark::kMillisecond);

}  // namespace
