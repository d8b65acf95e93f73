#pragma once
// Plays a recorded round in a freshly built game world whose save is the one the round started with:
// Prepare brings the world to the garage, then each StepFrame steps one recorded frame with its frame
// time and input. The first frame restores the clocks and the random state the recording started from
// and enters "game" at the point of the frame where the garage's play button did it (right after the
// input is read, before the UI's pointer stage). After each frame the per-second hashes are compared.
#include <cstddef>
#include <optional>

#include "engine/input/input_state.h"
#include "engine/scene/world_system.h"
#include "replay/replay.h"

namespace derby::replay {

class RoundPlayback : public engine::WorldSystem {
public:
    explicit RoundPlayback(engine::World& world) : WorldSystem(world) {}

    // Boots the game world to its menu, then opens the garage, at a fixed frame time; installs the
    // playback's input. `replay` must outlive the playback.
    void Prepare(const Replay& replay);
    // Steps the next recorded frame; false (nothing stepped) once every frame has been played.
    bool StepFrame();
    bool Finished() const { return !m_replay || m_next >= m_replay->Frames.size(); }
    size_t FramesPlayed() const { return m_next; }
    size_t FrameCount() const { return m_replay ? m_replay->Frames.size() : 0; }
    // Game seconds of the round played so far.
    double RoundTime() const;
    // The first game-second (0 for the first) whose hash differed from the recording's, if any.
    std::optional<size_t> FirstMismatch() const { return m_mismatch; }
    size_t HashesChecked() const { return m_checked; }
    // Once every frame is played: a click (pointer down for one frame, then up) at `position`, screen
    // pixels, over the next two frames stepped.
    void Tap(const engine::Vector2& position) { m_tapFrames = 2, m_tapAt = position; }
    bool Tapping() const { return m_tapFrames > 0; }
    // What the world's own input source (the window's mouse and keys) gave this frame, which the
    // playback does not pass on: a key or the pointer's button pressed this frame, and where.
    bool LiveKeyPressed(engine::Key key) const;
    bool LiveClicked() const { return m_live.PointerPressed && !m_livePrevious.PointerPressed; }
    engine::Vector2 LivePointer() const { return m_live.Pointer; }
    // Gives the world its input back (its own source again).
    void Release();

    void OnEndOfFrame() override;

private:
    void ApplyFrame(engine::InputState& input);
    void BeginRound();

    const Replay* m_replay = nullptr;
    size_t m_next = 0;
    bool m_inFrame = false;
    engine::InputState m_state;
    std::optional<size_t> m_mismatch;
    size_t m_checked = 0;
    FrameInput m_live, m_livePrevious;
    int m_tapFrames = 0;
    engine::Vector2 m_tapAt{0.0f};
};

}  // namespace derby::replay
