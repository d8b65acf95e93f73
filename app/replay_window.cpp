/*
 * Plays a recorded round in the game's window by handing the window loop a second world and later
 * handing the game's world back. StepFrame drives it: with no playback it steps the game and acts
 * on a pending watch-again request, otherwise it reads the controls, advances recorded frames,
 * holds the results and calls End. Watch sets up the playback members and End clears them, so
 * m_playback alone tells which of the two states the theater is in.
 */
#include "app/replay_window.h"

#include <algorithm>
#include <iostream>

#include "engine/input/input_state.h"
#include "engine/scene/application.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/storage/prefs.h"
#include "replay/round_playback.h"
#include "replay/round_recorder.h"
#include "replay/watch_again.h"

namespace derby::app {

namespace {

// Indexed in step with ControlLayout::Speeds, so a further speed also needs the array size, the
// loops over 3 and the keys in HandleControls changed.
constexpr int c_speeds[] = {1, 2, 4};

// Where the control's labels sit (overlay rectangles: origin top left, screen pixels).
struct ControlLayout {
    int FontSize;
    engine::Rect Title;
    engine::Rect Speeds[3];

    // Drawing and click testing both build this from a screen size, so labels and hit areas match
    // only while both see the same size. At 1280x720 the font is 18, h is 28.8 and top is 720 -
    // 28.8 - 9 = 682.2.
    explicit ControlLayout(int width, int height) {
        FontSize = std::max(14, height / 40);
        const float h = static_cast<float>(FontSize) * 1.6f;
        const float margin = static_cast<float>(FontSize);
        // Along the bottom edge, below the stick and clear of the HUD's counters at the top.
        const float top = static_cast<float>(height) - h - margin * 0.5f;
        Title = {margin, top, static_cast<float>(width) * 0.5f, h};
        // Speeds are laid out from the right edge: at 1280x720 w is 46.8, so "1x" starts at 1121.6
        // and "4x" at 1215.2, ending one margin short of the edge.
        const float w = static_cast<float>(FontSize) * 2.6f;
        for (int i = 0; i < 3; ++i)
            Speeds[i] = {static_cast<float>(width) - margin - w * static_cast<float>(3 - i), top, w, h};
    }
};

// The small control over the replayed round: "REPLAY" and the speeds, the one in use highlighted.
class ReplayControl : public engine::ComponentOf<ReplayControl> {
public:
    // Points at the theater's m_speed, so a change shows at the next draw; while null, no speed is
    // highlighted.
    const int* Speed = nullptr;
    void OnGUI() override {
        const ControlLayout layout(engine::Screen::Width(), engine::Screen::Height());
        const engine::Color white = engine::Color::White();
        const engine::Color highlight(1.0f, 0.8f, 0.1f, 1.0f);
        const engine::Color dim(1.0f, 1.0f, 1.0f, 0.55f);
        engine::Gui::Label(layout.Title, "REPLAY", layout.FontSize, white, engine::TextAnchor::MiddleLeft);
        for (int i = 0; i < 3; ++i)
            engine::Gui::Label(layout.Speeds[i], std::to_string(c_speeds[i]) + "x", layout.FontSize,
                               Speed && *Speed == c_speeds[i] ? highlight : dim,
                               engine::TextAnchor::MiddleCenter);
    }
};

}  // namespace

ReplayTheater::ReplayTheater(engine::platform::WindowLoop& loop, engine::World& game,
                             std::filesystem::path contentDir)
    : m_loop(loop), m_game(game), m_contentDir(std::move(contentDir)) {
    // Only sets a flag, as the request may come while the game world is being stepped; StepFrame
    // acts on it once that step has returned.
    m_game.Local<WatchAgain>().Request = [this] { m_watchAgainAsked = true; };
}

ReplayTheater::~ReplayTheater() {
    // The callback captures this, so it must not outlive the theater.
    m_game.Local<WatchAgain>().Request = nullptr;
    if (m_playback) End();
}

bool ReplayTheater::Watch(const replay::Replay& recorded) {
    // A heap copy keeps its address when the pointer moves into m_replay, so the reference handed
    // to Prepare stays good until End.
    auto replay = std::make_unique<replay::Replay>(recorded);
    std::unique_ptr<PlaybackWorld> playback = BuildPlaybackWorld(m_contentDir, *replay);
    // Nothing of the theater has changed yet, so a failed build leaves the window on the world it
    // was showing.
    if (!playback) return false;
    engine::World& world = *playback->World;
    world.GetSystem<replay::RoundPlayback>().Prepare(*replay);
    world.CreateGameObject("ReplayControl")->AddComponent<ReplayControl>()->Speed = &m_speed;
    m_replay = std::move(replay);
    m_playback = std::move(playback);
    m_speed = 1;
    // Set anew for each replay, since the previous one left it at zero or below.
    m_holdLeft = c_resultsHold;
    m_loop.SwitchWorld(world);
    // The recorded pointer positions are the recorded screen's pixels: the playback keeps its size.
    engine::ApplicationState& app = world.GetApplication();
    app.ScreenWidth = m_replay->Head.ScreenWidth;
    app.ScreenHeight = m_replay->Head.ScreenHeight;
    app.SafeArea = {0, 0, static_cast<float>(app.ScreenWidth), static_cast<float>(app.ScreenHeight)};
    return true;
}

void ReplayTheater::HandleControls() {
    auto& playback = m_playback->World->GetSystem<replay::RoundPlayback>();
    if (playback.LiveKeyPressed(engine::Key::Alpha1)) m_speed = 1;
    if (playback.LiveKeyPressed(engine::Key::Alpha2)) m_speed = 2;
    if (playback.LiveKeyPressed(engine::Key::Alpha4)) m_speed = 4;
    if (playback.LiveKeyPressed(engine::Key::Escape)) {
        // With no hold left, the first frame that finds the playback finished also ends it.
        m_holdLeft = 0.0f;
        playback.Release();
    }
    if (playback.LiveClicked()) {
        const engine::ApplicationState& app = m_playback->World->GetApplication();
        const ControlLayout layout(app.ScreenWidth, app.ScreenHeight);
        const engine::Vector2 p = playback.LivePointer();
        // The pointer's y counts from the bottom, the layout's from the top: at height 720, a y of
        // 30 becomes 690, inside the row that starts at 682.2.
        const float fromTop = static_cast<float>(app.ScreenHeight) - p.y;
        for (int i = 0; i < 3; ++i)
            if (layout.Speeds[i].Contains(p.x, fromTop)) m_speed = c_speeds[i];
    }
}

void ReplayTheater::StepFrame(float frameTime) {
    if (!m_playback) {
        m_game.Step(frameTime);
        if (m_watchAgainAsked) {
            m_watchAgainAsked = false;
            const auto* recorder = m_game.FindSystem<replay::RoundRecorder>();
            const replay::Replay* last = recorder ? recorder->LastRound() : nullptr;
            if (last) Watch(*last);
            m_game.MakeCurrent();
        }
        return;
    }
    HandleControls();
    auto& playback = m_playback->World->GetSystem<replay::RoundPlayback>();
    if (!playback.Finished()) {
        // The stepping is in the condition: at 4x up to four recorded frames run per window frame,
        // and the loop stops early once StepFrame returns false.
        for (int i = 0; i < m_speed && playback.StepFrame(); ++i) {
        }
        return;
    }
    // The replayed round's results for a moment, then back.
    m_playback->World->Step(frameTime);
    // Counts window time, so the chosen speed does not shorten the hold.
    m_holdLeft -= frameTime;
    if (m_holdLeft <= 0.0f) End();
}

void ReplayTheater::End() {
    if (m_loop.IsOpen()) {
        m_loop.SwitchWorld(m_game);
    } else if (!m_game.GetPrefs().Save()) {
        // The window closed during a replay: it saved the replay's world, not the game's.
        std::cerr << "derby: the save could not be written on quit\n";
    }
    // The world goes before the recording it was prepared from, and only after an open window has
    // been switched away from it.
    m_playback.reset();
    m_replay.reset();
    m_game.MakeCurrent();
}

bool PrepareReplayWindow(const Options& options, engine::platform::WindowOptions& window,
                         std::optional<replay::Replay>& replay) {
    // No --replay is a success that leaves both window and replay untouched; callers tell the
    // cases apart by whether replay holds a value.
    if (!options.Replay) return true;
    replay = LoadReplay(*options.Replay);
    if (!replay) return false;
    window.Width = replay->Head.ScreenWidth;
    window.Height = replay->Head.ScreenHeight;
    return true;
}

}  // namespace derby::app
