#pragma once
// Plays whole rounds without a window: menu -> garage (equip) -> game -> the HUD's countdown starts the
// match -> success -> the results' collect button, pressed by pointer -> menu, with the player's car
// driven through the on-screen stick by the autopilot.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class World;
}

struct MatchReport {
    int Level = 0;
    std::string Arena;
    int Cars = 0;
    int Position = 0;
    int Kills = 0;
    float MatchTime = 0.0f;  // game seconds from the start of the match to the results
    long long Frames = 0;    // frames from entering "game" to the results
    bool Decided = false;    // false when the time limit ended the round
    uint32_t Seed = 0;
    int CoinsGained = 0;       // saved coins after collecting minus those held leaving the garage
    int ExperienceGained = 0;  // experience the position earned (booked, or spent on a level-up)
    int LevelAfter = 0;        // saved level number once back in the menu
    // Crates taken during the match by bonus id (a random crate counts as "bonus_random"): by any car,
    // and by the player's car alone. Ids in alphabetical order, so the report is stable.
    std::map<std::string, int> BonusesTaken;
    std::map<std::string, int> PlayerBonuses;

    // The fields in alphabetical order of their keys, then bonuses_taken and player_bonuses.
    nlohmann::ordered_json ToJson() const;
};

class CarsManager;
class RunnerInput;

class MatchRunner {
public:
    static constexpr float c_frameTime = 1.0f / 60.0f;
    // Game seconds of the HUD's countdown, from its start to the match start.
    static constexpr float c_countdown = 7.0f;
    // Game seconds the HUD may take from entering "game" to starting the match (about 7.7 s of intro and
    // countdown after its fade-in) before the round is given up.
    static constexpr float c_startLimit = 20.0f;
    // Seconds the results screen may take to appear, and to return to the menu after the button.
    static constexpr float c_resultsLimit = 10.0f;
    // Buttons pressed by pointer, by child path from the game canvas: the menu's launch button, the
    // garage's play button and the results' collect button.
    static constexpr const char* c_launchButton = "UICanvas/MenuView/SafeArea/LaunchButton";
    static constexpr const char* c_playButton = "UICanvas/GarageView/All/PlayButton";
    static constexpr const char* c_collectButton = "UICanvas/SuccessView/NextButton/PlayButton";
    // A round still undecided after this much match time is given up (reported as undecided).
    static constexpr float c_timeLimit = 300.0f;

    MatchRunner(engine::World& world, uint32_t seed);
    // Game seconds of start-up stepped by Boot after the first state.
    static constexpr float c_startUp = 0.25f;
    // Steps until the game manager has entered its first state and through its delayed start-up, then
    // waits for the analytics services to be ready.
    void Boot();
    MatchReport PlayMatch();
    // Called as a round passes its milestones: "game" once the in-game state is entered, "results" once
    // the match is decided and the state is "success" (benchmarks time the match between the two).
    void SetMilestoneObserver(std::function<void(const char* milestone)> observer) {
        m_milestone = std::move(observer);
    }

    // Called after every frame the runner steps (a harness that plays several worlds in turn switches
    // to another one here; the runner makes its own world current again before it goes on).
    void SetFrameObserver(std::function<void()> observer) { m_frame = std::move(observer); }

    // Called once the garage is open, before its play button is tapped (which equips the car shown): a
    // player's shopping between rounds, done with TapInPlace on the garage's own buttons.
    void SetGarageVisitor(std::function<void()> visitor) { m_garage = std::move(visitor); }
    // Taps the button at `path` (a child path from the game canvas) once it is shown and usable, and steps
    // until the click is over; false (logged) when it is missing or not shown and usable within
    // c_resultsLimit.
    bool TapInPlace(const char* path);

private:
    void Step();
    bool InState(const char* state) const;
    // Steps until `done` holds or `seconds` of game time have passed; whether it holds.
    template <typename Done>
    bool StepUntil(Done&& done, float seconds);
    // Taps the button at `path` where it is on the screen once it is usable, then waits for
    // `nextState`; false (logged) when it is missing, never usable, or does not lead there.
    bool TapButton(const char* path, const char* nextState);
    // Logs the living cars of a round the time limit gave up (a warning).
    void LogCarsLeft(CarsManager& cars) const;
    engine::World& m_world;
    uint32_t m_seed;
    RunnerInput* m_input = nullptr;
    std::function<void(const char*)> m_milestone;
    std::function<void()> m_frame;
    std::function<void()> m_garage;
};
