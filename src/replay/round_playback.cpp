/*
 * Drives the world from a recording by taking over its input hook. StepFrame raises m_inFrame
 * around a recorded step; while it is up, ApplyFrame feeds the recorded input and OnEndOfFrame
 * checks hashes, and outside it the input is idle or a queued tap. m_next advances only after the
 * step, so both callbacks see the index of the frame being played.
 */
#include "replay/round_playback.h"

#include <algorithm>

#include "core/state_manager.h"
#include "engine/scene/world.h"
#include "pilots/pilot_names.h"
#include "replay/state_hash.h"

namespace derby::replay {

namespace {
constexpr float c_frameTime = 1.0f / 60.0f;
// Seconds of game time stepped after the menu is up (its delayed start-up), and in the garage.
constexpr float c_menuTime = 0.25f;
constexpr float c_garageTime = 0.5f;
}  // namespace

void RoundPlayback::Prepare(const Replay& replay) {
    m_replay = &replay;
    m_next = 0;
    m_mismatch.reset();
    m_checked = 0;
    m_state = engine::InputState();
    engine::ApplicationState& app = m_world.GetApplication();
    // Taking the recorded screen size keeps pointer positions, which are in pixels, on the same
    // parts of the UI.
    app.ScreenWidth = replay.Head.ScreenWidth;
    app.ScreenHeight = replay.Head.ScreenHeight;
    app.SafeArea = {0, 0, static_cast<float>(app.ScreenWidth), static_cast<float>(app.ScreenHeight)};
    // Until the round starts the playback's input is an idle one: nothing the player holds now leaks in.
    m_world.SetInputHook([this](engine::InputState& input) { ApplyFrame(input); });
    auto* states = m_world.FindObjectOfType<Vosk::Core::StateManager>(true);
    // Waits at most ten steps for the menu, then carries on whether or not it came up.
    for (int i = 0; i < 10 && !(states && states->CurrentState() == "menu"); ++i)
        m_world.Step(c_frameTime);
    m_world.StepSeconds(c_menuTime, c_frameTime);
    if (states) states->ChangeState("garage");
    m_world.StepSeconds(c_garageTime, c_frameTime);
}

bool RoundPlayback::StepFrame() {
    if (Finished()) return false;
    m_inFrame = true;
    m_world.Step(m_replay->Frames[m_next].FrameTime);
    m_inFrame = false;
    ++m_next;
    return true;
}

double RoundPlayback::RoundTime() const {
    // Before the first frame the world's clock is not yet the recording's, so a difference would
    // mean nothing.
    if (!m_replay || m_next == 0) return 0.0;
    return m_world.GetTime().GameTime - m_replay->Head.GameTime;
}

bool RoundPlayback::LiveKeyPressed(engine::Key key) const {
    const uint64_t bit = uint64_t{1} << static_cast<int>(key);
    return (m_live.Keys & bit) && !(m_livePrevious.Keys & bit);
}

void RoundPlayback::ApplyFrame(engine::InputState& input) {
    // The real input is kept for the Live queries before `input` is overwritten below.
    m_livePrevious = m_live;
    m_live = FrameInput::Read(input);
    m_state.BeginFrame();
    if (m_inFrame) {
        m_replay->Frames[m_next].Input.Apply(m_state);
        if (m_next == 0) BeginRound();
    } else if (m_tapFrames > 0) {
        // Two frames left means pointer down, one left means up at the same spot.
        m_state.SetPointer(m_tapAt, m_tapFrames == 2);
        --m_tapFrames;
    } else {
        // Outside the recording nothing is held (a pointer still down from the round would swallow the
        // press of a later tap).
        FrameInput().Apply(m_state);
    }
    input = m_state;
}

void RoundPlayback::BeginRound() {
    const Header& h = m_replay->Head;
    engine::TimeState& t = m_world.GetTime();
    t.TimeScale = h.TimeScale;
    t.FixedDeltaTime = h.FixedDeltaTime;
    t.MaximumDeltaTime = h.MaximumDeltaTime;
    // The step is already under way, so its delta is worked out again with the restored scale and
    // cap: 0.5 unscaled at scale 1 with a cap of 0.1 gives 0.1.
    t.DeltaTime = std::min(t.UnscaledDeltaTime * t.TimeScale, t.MaximumDeltaTime);
    t.GameTime = h.GameTime;
    t.FixedTime = h.FixedTime;
    t.UnscaledTime = h.UnscaledTime;
    t.FrameCount = h.FrameCount;
    m_world.SetFixedAccumulator(h.FixedAccumulator);
    m_world.GetRandom().SetState(h.RandomState);
    PilotNames::SetHandedOut(h.NamesHandedOut);
    // Entered last, so whatever reacts to the change finds the clocks, random state and names
    // restored.
    if (auto* states = m_world.FindObjectOfType<Vosk::Core::StateManager>(true)) states->ChangeState("game");
}

void RoundPlayback::OnEndOfFrame() {
    if (!m_inFrame || !m_replay) return;
    const double played = m_world.GetTime().GameTime - m_replay->Head.GameTime;
    // One long frame can complete several seconds: with one hash checked, reaching 3.1 checks
    // indexes 1 and 2. A second beyond the recorded ones counts as a mismatch, and only the first
    // mismatch is kept.
    while (played >= static_cast<double>(m_checked + 1)) {
        const uint64_t hash = HashState(m_world, HashesDentOffsets(m_checked));
        if (!m_mismatch &&
            (m_checked >= m_replay->SecondHashes.size() || m_replay->SecondHashes[m_checked] != hash))
            m_mismatch = m_checked;
        ++m_checked;
    }
}

void RoundPlayback::Release() {
    m_world.SetInputHook(nullptr);
    m_replay = nullptr;
}

}  // namespace derby::replay
