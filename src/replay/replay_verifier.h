#pragma once
// Plays a recorded round headless as fast as it can, checking each per-second hash, then leaves the
// results through their collect button as the headless runner does, and reports the round as the
// runner would have.
#include <optional>
#include <string>

#include "game/match_runner.h"
#include "replay/replay.h"

namespace engine {
class World;
}

namespace derby::replay {

struct Verification {
    MatchReport Report;
    bool HashesEqual = false;
    std::optional<size_t> FirstMismatch;  // game-second (0-based) of the first differing hash
    size_t HashesChecked = 0;
    bool ResultEqual = false;  // the end state, position, kills and field size the recording holds
    std::string ResultDifference;
    bool Ok() const { return HashesEqual && ResultEqual; }
};

// `world` is a freshly built game world whose save holds replay.Head.Save (see RoundPlayback).
Verification Verify(engine::World& world, const Replay& replay);

}  // namespace derby::replay
