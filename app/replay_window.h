#pragma once
// Recorded rounds in the game window: a playback world drawn in the window in place of the game's own,
// with the game's cameras and HUD, at 1x, 2x or 4x (keys 1, 2, 4 or the small control at the top;
// Escape ends it), then back to the world shown before: the menu after `derby --replay FILE`, the
// results after "watch again".
#include <filesystem>
#include <memory>
#include <optional>

#include "app/replay_mode.h"
#include "engine/platform/window.h"

namespace derby::app {

class ReplayTheater {
public:
    // Seconds the replayed round's own results stay up before the window goes back.
    static constexpr float c_resultsHold = 2.5f;

    ReplayTheater(engine::platform::WindowLoop& loop, engine::World& game, std::filesystem::path contentDir);
    ~ReplayTheater();

    // Starts playing `replay` in the window; false (reported on stderr) when its world cannot be built.
    bool Watch(const replay::Replay& replay);
    bool Watching() const { return m_playback != nullptr; }
    // The window's frame: the playback's recorded frames (as many as the speed says), else the game's.
    void StepFrame(float frameTime);
    int Speed() const { return m_speed; }

private:
    void HandleControls();
    void End();

    engine::platform::WindowLoop& m_loop;
    engine::World& m_game;
    std::filesystem::path m_contentDir;
    std::unique_ptr<replay::Replay> m_replay;
    std::unique_ptr<PlaybackWorld> m_playback;
    int m_speed = 1;
    float m_holdLeft = 0.0f;
    bool m_watchAgainAsked = false;
};

// For the window: reads --replay's recording (false when it cannot be played: reported) and gives the
// window the recorded screen's size.
bool PrepareReplayWindow(const Options& options, engine::platform::WindowOptions& window,
                         std::optional<replay::Replay>& replay);

}  // namespace derby::app
