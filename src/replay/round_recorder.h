#pragma once
// Records every round of its world: from the frame that enters "game" to the frame that leaves it, each
// frame's input (as the input source left it, before anything read it) and frame time, the clocks and
// the random state as that first frame's input was read, the save the round started with, a state hash
// per game-second and the result. A finished round is handed to the callback.
//
// A recording starts from the frame in which the state changed to "game" inside the frame's UI pointer
// stage (the garage's play button, pressed by a player or by the headless runner); a playback makes
// that change at the same point of its first frame (see RoundPlayback).
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/event.h"
#include "engine/scene/time.h"
#include "engine/scene/world_system.h"
#include "replay/replay.h"

namespace derby::replay {

class RoundRecorder : public engine::WorldSystem {
public:
    explicit RoundRecorder(engine::World& world) : WorldSystem(world) {}

    // Starts recording the rounds of this world (its game scene must be built); `onRound` receives each
    // finished one.
    void Start(std::string gameVersion, uint32_t seed, std::function<void(const Replay&)> onRound);
    // No more recording (the round under way, if any, is dropped).
    void Stop();
    bool Recording() const { return m_replay.has_value(); }
    // The round finished last (null before the first): what "watch again" plays.
    const Replay* LastRound() const { return m_last ? &*m_last : nullptr; }

    void OnEndOfFrame() override;

private:
    void OnStateChanged(const std::string& state);
    void FillField();

    struct PollTime {
        engine::TimeState Time;
        double FixedAccumulator = 0.0;
        std::array<uint32_t, 4> Random{};
        Frame Current;
    };
    std::string m_gameVersion;
    uint32_t m_seed = 0;
    std::function<void(const Replay&)> m_onRound;
    engine::EventSubscription<const std::string&> m_states;
    PollTime m_poll;
    std::optional<Replay> m_replay;
    std::optional<Replay> m_last;
    bool m_fieldFilled = false;
    std::optional<std::string> m_endState;
};

}  // namespace derby::replay
