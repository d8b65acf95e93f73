#include "game/match_runner.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "bonuses/bonus_manager.h"
#include "core/save_manager.h"
#include "core/state_manager.h"
#include "core/utils/saturating.h"
#include "engine/base/log.h"
#include "engine/input/input_state.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/autopilot.h"
#include "game/cars_manager.h"
#include "game/game_manager.h"
#include "game/inventory_manager.h"
#include "game/level_manager.h"
#include "game/progression_manager.h"
#include "vehicles/car.h"
#include "vehicles/pilot.h"

// The autopilot's stick, except while a tap on a screen button is under way: pointer down on the button
// for one frame, then up on it for one frame (a click).
class RunnerInput : public engine::InputSource {
public:
    void Poll(engine::InputState& state, float unscaledDeltaTime) override {
        if (m_tap) {
            state.SetPointer(m_tap->position, m_tap->framesDown > 0);
            if (m_tap->framesDown > 0) {
                --m_tap->framesDown;
            } else {
                m_tap.reset();
            }
            return;
        }
        m_autopilot.Poll(state, unscaledDeltaTime);
    }
    void Tap(const engine::Vector2& position) { m_tap = Tap_{position, 1}; }
    bool Tapping() const { return m_tap.has_value(); }

private:
    struct Tap_ {
        engine::Vector2 position;
        int framesDown;
    };
    Autopilot m_autopilot;
    std::optional<Tap_> m_tap;
};

nlohmann::ordered_json MatchReport::ToJson() const {
    // The first twelve keys keep the alphabetical order the report has always been printed in.
    return {{"arena", Arena},
            {"cars", Cars},
            {"coins_gained", CoinsGained},
            {"decided", Decided},
            {"experience_gained", ExperienceGained},
            {"frames", Frames},
            {"kills", Kills},
            {"level", Level},
            {"level_after", LevelAfter},
            {"match_time", MatchTime},
            {"position", Position},
            {"seed", Seed},
            {"bonuses_taken", nlohmann::ordered_json(BonusesTaken)},
            {"player_bonuses", nlohmann::ordered_json(PlayerBonuses)}};
}

MatchRunner::MatchRunner(engine::World& world, uint32_t seed) : m_world(world), m_seed(seed) {
    auto input = std::make_unique<RunnerInput>();
    m_input = input.get();
    m_world.SetInputSource(std::move(input));
}

void MatchRunner::Step() {
    m_world.Step(c_frameTime);
    if (!m_frame) return;
    m_frame();
    m_world.MakeCurrent();
}

bool MatchRunner::InState(const char* state) const {
    auto* states = Vosk::Core::StateManager::Instance();
    return states && states->CurrentState() == state;
}

template <typename Done>
bool MatchRunner::StepUntil(Done&& done, float seconds) {
    const double start = m_world.GetTime().GameTime;
    while (!done()) {
        if (m_world.GetTime().GameTime - start >= seconds) return false;
        Step();
    }
    return true;
}

void MatchRunner::Boot() {
    for (int i = 0; i < 10 && !InState("menu"); ++i)
        Step();
    // The game manager's delayed start (music, analytics) and the managers' sync with the save.
    m_world.StepSeconds(c_startUp, c_frameTime);
    if (GameManager* game = GameManager::Instance()) game->WaitForAnalyticsSetup();
}

bool MatchRunner::TapButton(const char* path, const char* nextState) {
    engine::GameObject* go = m_world.Find(path);
    auto* rect = go ? go->GetComponent<engine::RectTransform>() : nullptr;
    auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
    if (!rect || !button) {
        engine::Log::Error(std::string("[MatchRunner] Button not found : ") + path);
        return false;
    }
    // Screens fade in on real time; a button takes the pointer once its screen is fully open.
    if (!StepUntil([button] { return button->IsInteractable(); }, c_resultsLimit)) {
        engine::Log::Error(std::string("[MatchRunner] Button never became usable : ") + path);
        return false;
    }
    m_world.GetSystem<engine::UiSystem>().UpdateLayout();
    const engine::Rect r = rect->GetWorldRect();
    m_input->Tap({r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f});
    if (!StepUntil([this, nextState] { return InState(nextState); }, c_resultsLimit)) {
        engine::Log::Error(std::string("[MatchRunner] Button did not lead to \"") + nextState +
                           "\" : " + path);
        return false;
    }
    return true;
}

bool MatchRunner::TapInPlace(const char* path) {
    engine::GameObject* go = m_world.Find(path);
    auto* rect = go ? go->GetComponent<engine::RectTransform>() : nullptr;
    auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
    if (!rect || !button) {
        engine::Log::Error(std::string("[MatchRunner] Button not found : ") + path);
        return false;
    }
    // A screen that has just opened shows its buttons once it has faded in.
    if (!StepUntil([go, button] { return go->ActiveInHierarchy() && button->IsInteractable(); },
                   c_resultsLimit)) {
        engine::Log::Error(std::string("[MatchRunner] Button never shown and usable : ") + path);
        return false;
    }
    m_world.GetSystem<engine::UiSystem>().UpdateLayout();
    const engine::Rect r = rect->GetWorldRect();
    m_input->Tap({r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f});
    // Down for one frame, up the next; the click lands on the frame of the release.
    StepUntil([this] { return !m_input->Tapping(); }, c_resultsLimit);
    Step();
    return true;
}

namespace {
std::string Rounded(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}
}  // namespace

// Where the cars of a round that never ended are, so that the reason can be found: position, whether
// the car is on the ground, and its speed.
void MatchRunner::LogCarsLeft(CarsManager& cars) const {
    std::string text = "[MatchRunner] Undecided after " + Rounded(c_timeLimit) + " s; cars alive:";
    for (Car* car : cars.GetCars()) {
        if (!car->Alive()) continue;
        const engine::Vector3 p = car->GetPosition();
        const Pilot* pilot = car->GetPilot();
        text += " [" + (pilot ? pilot->Login() : std::string("?")) + " at (" + Rounded(p.x) + ", " +
                Rounded(p.y) + ", " + Rounded(p.z) + ") " + (car->OnGround() ? "ground" : "air") + " " +
                Rounded(engine::Math::Magnitude(car->GetVelocity())) + " m/s]";
    }
    engine::Log::Warning(text);
}

MatchReport MatchRunner::PlayMatch() {
    MatchReport report;
    report.Seed = m_seed;
    auto* states = Vosk::Core::StateManager::Instance();
    auto* progression = ProgressionManager::Instance();
    auto* inventory = Vosk::Inventory::InventoryManager::Instance();
    auto* save = Vosk::Core::SaveManager::Instance();
    CarsManager* cars = CarsManager::Instance();
    if (!states || !progression || !inventory || !save || !cars) {
        engine::Log::Error("[MatchRunner] The game scene lacks its managers");
        return report;
    }
    // Through the screens by pointer: the menu's launch button, then the garage's play button (which
    // equips the car shown). Without those screens the states are entered directly.
    if (!TapButton(c_launchButton, "garage")) {
        states->ChangeState("garage");
        Step();
    }
    if (m_garage && InState("garage")) m_garage();
    if (!TapButton(c_playButton, "game")) {
        progression->EquipCar(progression->GetEquipedCar());
        states->ChangeState("game");
    }
    // Counted from here: what was spent in the garage is not the round's gain.
    const int coinsBefore = inventory->GetCurrency(ProgressionManager::c_coinCurrency);
    if (m_milestone) m_milestone("game");
    report.Level = save->GetLevel();
    if (auto* levels = LevelManager::Instance(); levels && levels->GetLevel())
        report.Arena = levels->GetLevel()->Arena;

    // Every crate taken from here to the results, by any car.
    engine::EventSubscription<Car*, const std::string&> crates;
    if (auto* bonuses = BonusManager::Instance()) {
        crates = {bonuses->OnCrateTaken, [&report](Car* car, const std::string& bonusId) {
                      ++report.BonusesTaken[bonusId];
                      if (car && car->IsPlayer()) ++report.PlayerBonuses[bonusId];
                  }};
    }

    // The in-game screen's countdown starts the match.
    const long long firstFrame = m_world.GetTime().FrameCount;
    if (!StepUntil([cars] { return cars->InGame(); }, c_startLimit)) {
        engine::Log::Error("[MatchRunner] The match did not start");
        report.Frames = m_world.GetTime().FrameCount - firstFrame;
        report.LevelAfter = save->GetLevel();
        return report;
    }
    const double start = m_world.GetTime().GameTime;
    report.Decided = StepUntil([this] { return InState("success"); }, c_timeLimit);
    if (m_milestone) m_milestone("results");
    report.MatchTime = static_cast<float>(m_world.GetTime().GameTime - start);
    report.Frames = m_world.GetTime().FrameCount - firstFrame;
    report.Cars = cars->CarsTotal();
    report.Position = cars->PlayerPosition();
    report.Kills = cars->PlayerKills();
    report.ExperienceGained = progression->GetExperiencePerPosition(report.Position);
    crates.Reset();

    if (report.Decided) {
        TapButton(c_collectButton, "menu");
    } else if (auto* game = GameManager::Instance()) {
        LogCarsLeft(*cars);
        // An undecided round has no results screen to leave through.
        game->CompleteLevel(false);
        Step();
    }
    report.CoinsGained =
        Vosk::Core::SaturatingSub(inventory->GetCurrency(ProgressionManager::c_coinCurrency), coinsBefore);
    report.LevelAfter = save->GetLevel();
    return report;
}
