#include "game/match_runner.h"

#include "core/save_manager.h"
#include "core/state_manager.h"
#include "engine/scene/log.h"
#include "engine/scene/world.h"
#include "game/cars_manager.h"
#include "game/game_manager.h"
#include "game/level_manager.h"
#include "game/progression_manager.h"
#include "pilots/autopilot.h"

nlohmann::json MatchReport::ToJson() const {
    return {{"level", Level},       {"arena", Arena},     {"cars", Cars},
            {"position", Position}, {"kills", Kills},     {"match_time", MatchTime},
            {"frames", Frames},     {"decided", Decided}, {"seed", Seed}};
}

MatchRunner::MatchRunner(engine::World& world, uint32_t seed) : m_world(world), m_seed(seed) {
    m_world.SetInputSource(std::make_unique<Autopilot>());
}

void MatchRunner::Step() {
    m_world.Step(c_frameTime);
}

bool MatchRunner::InState(const char* state) const {
    auto* states = Vosk::Core::StateManager::Instance();
    return states && states->CurrentState() == state;
}

void MatchRunner::Boot() {
    for (int i = 0; i < 10 && !InState("menu"); ++i)
        Step();
    // The game manager's delayed start (music, analytics) and the managers' sync with the save.
    m_world.StepSeconds(c_startUp, c_frameTime);
    if (GameManager* game = GameManager::Instance()) game->WaitForAnalyticsSetup();
}

MatchReport MatchRunner::PlayMatch() {
    MatchReport report;
    report.Seed = m_seed;
    auto* states = Vosk::Core::StateManager::Instance();
    auto* progression = ProgressionManager::Instance();
    auto* game = GameManager::Instance();
    if (!states || !progression || !game) {
        engine::Log::Error("[MatchRunner] The game scene lacks its managers");
        return report;
    }
    states->ChangeState("garage");
    Step();
    progression->EquipCar(progression->GetEquipedCar());
    states->ChangeState("game");
    if (auto* save = Vosk::Core::SaveManager::Instance()) report.Level = save->GetLevel();
    if (auto* levels = LevelManager::Instance(); levels && levels->GetLevel())
        report.Arena = levels->GetLevel()->Arena;

    const long long firstFrame = m_world.GetTime().FrameCount;
    m_world.StepSeconds(c_countdown, c_frameTime);
    game->StartGame();
    const double start = m_world.GetTime().GameTime;
    while (!InState("success") && m_world.GetTime().GameTime - start < c_timeLimit)
        Step();

    CarsManager* cars = CarsManager::Instance();
    report.Decided = InState("success");
    report.MatchTime = static_cast<float>(m_world.GetTime().GameTime - start);
    report.Frames = m_world.GetTime().FrameCount - firstFrame;
    if (cars) {
        report.Cars = cars->CarsTotal();
        report.Position = cars->PlayerPosition();
        report.Kills = cars->PlayerKills();
    }
    game->CompleteLevel(report.Position == 1);
    Step();
    return report;
}
