#pragma once
// Plays whole rounds without a window: menu -> garage (equip) -> game -> countdown -> match -> success ->
// menu, with the player's car driven through the on-screen stick by the autopilot.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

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

    nlohmann::json ToJson() const;
};

class MatchRunner {
public:
    static constexpr float c_frameTime = 1.0f / 60.0f;
    // Game seconds between entering "game" and the start of the match (the countdown).
    static constexpr float c_countdown = 7.0f;
    // A round still undecided after this much match time is given up (reported as undecided).
    static constexpr float c_timeLimit = 300.0f;

    MatchRunner(engine::World& world, uint32_t seed);
    // Game seconds of start-up stepped by Boot after the first state.
    static constexpr float c_startUp = 0.25f;
    // Steps until the game manager has entered its first state and through its delayed start-up, then
    // waits for the analytics services to be ready.
    void Boot();
    MatchReport PlayMatch();

private:
    void Step();
    bool InState(const char* state) const;
    engine::World& m_world;
    uint32_t m_seed;
};
