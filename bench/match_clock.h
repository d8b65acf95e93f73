#pragma once
// Game and wall seconds spent inside matches, from entering "game" to the results, as the match
// benchmarks report them (screens before and after a round are left out).
#include <chrono>
#include <string>

#include "engine/scene/world.h"
#include "game/match_runner.h"

namespace derby::bench {

struct MatchClock {
    double GameSeconds = 0.0;
    double WallSeconds = 0.0;

    // Starts timing every match `runner` plays in `world` from now on.
    void Watch(MatchRunner& runner, engine::World& world) {
        runner.SetMilestoneObserver([this, &world](const char* milestone) {
            const std::string name = milestone;
            if (name == "game") {
                m_begin = Clock::now();
                m_gameBegin = world.GetTime().GameTime;
            } else if (name == "results") {
                WallSeconds += std::chrono::duration<double>(Clock::now() - m_begin).count();
                GameSeconds += world.GetTime().GameTime - m_gameBegin;
            }
        });
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_begin;
    double m_gameBegin = 0.0;
};

}  // namespace derby::bench
