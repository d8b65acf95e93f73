/*
 * Plays a recorded round through the world's RoundPlayback and turns what the world shows into a
 * MatchReport and two verdicts, one on the hashes and one on the result. Verify prepares the
 * playback, steps it until the frames run out or the state is "success", reads the standings and
 * compares them with replay.End. Only then does it click the collect button and give the input
 * back, so the coins and the later level are read last.
 */
#include "replay/replay_verifier.h"

#include "bonuses/bonus_manager.h"
#include "core/save_manager.h"
#include "core/state_manager.h"
#include "core/utils/saturating.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/cars_manager.h"
#include "game/game_manager.h"
#include "game/inventory_manager.h"
#include "game/level_manager.h"
#include "game/progression_manager.h"
#include "replay/round_playback.h"
#include "vehicles/car.h"

namespace derby::replay {

namespace {

// Only the steps outside the recording use this; recorded frames bring their own frame times.
constexpr float c_frameTime = 1.0f / 60.0f;

bool InState(engine::World& world, const char* state) {
    auto* states = world.FindObjectOfType<Vosk::Core::StateManager>(true);
    return states && states->CurrentState() == state;
}

// Steps at the runner's frame time until `done` holds or `seconds` of game time have passed.
template <typename Done>
bool StepUntil(engine::World& world, Done&& done, float seconds) {
    // `done` is tested before the limit, so a condition that already holds costs no step and
    // succeeds even with a limit of zero.
    const double start = world.GetTime().GameTime;
    while (!done()) {
        if (world.GetTime().GameTime - start >= seconds) return false;
        world.Step(c_frameTime);
    }
    return true;
}

// The results' collect button, clicked once usable, as the headless runner leaves them.
void Collect(engine::World& world, RoundPlayback& playback) {
    engine::GameObject* go = world.Find(MatchRunner::c_collectButton);
    auto* rect = go ? go->GetComponent<engine::RectTransform>() : nullptr;
    auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
    // Without a usable button object the round is reported uncollected, with no error.
    if (!rect || !button) return;
    if (!StepUntil(
            world, [button] { return button->IsInteractable(); }, MatchRunner::c_resultsLimit))
        return;
    // The layout is brought up to date first because the tap goes to the middle of the button's
    // rectangle: X 100 and width 40 give 120.
    world.GetSystem<engine::UiSystem>().UpdateLayout();
    const engine::Rect r = rect->GetWorldRect();
    playback.Tap({r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f});
    // Tap only queues the press and the release; these steps are what play them. A time-out here
    // merely ends the wait.
    StepUntil(
        world, [&world] { return InState(world, "menu"); }, MatchRunner::c_resultsLimit);
}

}  // namespace

Verification Verify(engine::World& world, const Replay& replay) {
    Verification v;
    MatchReport& report = v.Report;
    report.Seed = replay.Head.Seed;
    RoundPlayback& playback = world.GetSystem<RoundPlayback>();
    playback.Prepare(replay);
    auto* inventory = world.FindObjectOfType<Vosk::Inventory::InventoryManager>(true);
    auto* progression = world.FindObjectOfType<ProgressionManager>(true);
    auto* save = world.FindObjectOfType<Vosk::Core::SaveManager>(true);
    auto* cars = world.FindObjectOfType<CarsManager>(true);
    // Counted after Prepare has stepped the world and before the first recorded frame, so the
    // difference taken at the end belongs to the round.
    const int coinsBefore = inventory ? inventory->GetCurrency(ProgressionManager::c_coinCurrency) : 0;

    engine::EventSubscription<Car*, const std::string&> crates;
    if (auto* bonuses = world.FindObjectOfType<BonusManager>(true)) {
        crates = {bonuses->OnCrateTaken, [&report](Car* car, const std::string& bonusId) {
                      ++report.BonusesTaken[bonusId];
                      if (car && car->IsPlayer()) ++report.PlayerBonuses[bonusId];
                  }};
    }
    // The runner's clocks: frames from entering "game", match time from the frame the match started to
    // the one that showed the results.
    playback.StepFrame();
    // The first frame replaces the world's frame count with the recorded one, so the base can be
    // read only after that frame.
    const long long firstFrame = world.GetTime().FrameCount;
    if (save) report.Level = save->GetLevel();
    if (auto* levels = world.FindObjectOfType<LevelManager>(true); levels && levels->GetLevel())
        report.Arena = levels->GetLevel()->Arena;
    std::optional<double> start;
    while (!playback.Finished()) {
        // Looks at the state the previous frame left, before the next step moves the clock on.
        if (!start && cars && cars->InGame()) start = world.GetTime().GameTime;
        if (InState(world, "success")) break;
        playback.StepFrame();
    }
    // The loop can end on the very frame that started the match, which it then never looks at; the
    // match time is zero in that case.
    if (!start && cars && cars->InGame()) start = world.GetTime().GameTime;
    report.Decided = InState(world, "success");
    report.Frames = world.GetTime().FrameCount - firstFrame;
    report.MatchTime = start ? static_cast<float>(world.GetTime().GameTime - *start) : 0.0f;
    if (cars) {
        report.Cars = cars->CarsTotal();
        report.Position = cars->PlayerPosition();
        report.Kills = cars->PlayerKills();
    }
    if (progression) report.ExperienceGained = progression->GetExperiencePerPosition(report.Position);
    // The handler writes through a reference to the local report, so it is detached before the
    // report is returned.
    crates.Reset();

    v.HashesChecked = playback.HashesChecked();
    v.FirstMismatch = playback.FirstMismatch();
    // Recorded hashes that were never reached count as a mismatch at the first of them: 30
    // recorded and 28 checked, all equal, give 28.
    if (!v.FirstMismatch && playback.HashesChecked() < replay.SecondHashes.size())
        v.FirstMismatch = playback.HashesChecked();
    v.HashesEqual = !v.FirstMismatch;

    auto* states = world.FindObjectOfType<Vosk::Core::StateManager>(true);
    const std::string endState = states ? states->CurrentState() : std::string();
    const Result& end = replay.End;
    // Only the first kind of difference is described, an early end before a wrong state before
    // wrong figures. Unfinished means fewer frames played than recorded, so the subtraction cannot
    // wrap.
    if (!playback.Finished()) {
        v.ResultDifference = "the round ended " +
                             std::to_string(replay.Frames.size() - playback.FramesPlayed()) +
                             " frames before its recording did";
    } else if (endState != end.EndState) {
        v.ResultDifference =
            "the round ended in \"" + endState + "\", the recording in \"" + end.EndState + "\"";
    } else if (report.Position != end.Position || report.Kills != end.Kills || report.Cars != end.Cars) {
        v.ResultDifference = "position " + std::to_string(report.Position) + ", kills " +
                             std::to_string(report.Kills) + " of " + std::to_string(report.Cars) +
                             " cars; the recording: position " + std::to_string(end.Position) + ", kills " +
                             std::to_string(end.Kills) + " of " + std::to_string(end.Cars);
    }
    v.ResultEqual = v.ResultDifference.empty();

    // Comes after the comparison, since collecting moves the world on to "menu", and before
    // Release, since the tap travels through the playback's input hook.
    if (report.Decided) Collect(world, playback);
    playback.Release();
    if (inventory)
        report.CoinsGained = Vosk::Core::SaturatingSub(
            inventory->GetCurrency(ProgressionManager::c_coinCurrency), coinsBefore);
    if (save) report.LevelAfter = save->GetLevel();
    return v;
}

}  // namespace derby::replay
