/*
 * Records rounds from three callbacks that follow each other within a frame. The input hook takes
 * a snapshot of clocks, random state and input; a change to "game" opens a recording from that
 * snapshot, and a later change away from it is only noted; the end of the frame adds the due
 * hashes and, once an end is noted, closes the recording and hands it over. An engaged m_replay
 * means a round is under way.
 */
#include "replay/round_recorder.h"

#include "core/save_manager.h"
#include "core/state_manager.h"
#include "engine/input/input_state.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/storage/prefs.h"
#include "game/car_stats.h"
#include "game/cars_manager.h"
#include "game/inventory_manager.h"
#include "game/level_manager.h"
#include "pilots/pilot_names.h"
#include "replay/state_hash.h"
#include "vehicles/car.h"

namespace derby::replay {

void RoundRecorder::Start(std::string gameVersion, uint32_t seed,
                          std::function<void(const Replay&)> onRound) {
    m_gameVersion = std::move(gameVersion);
    m_seed = seed;
    m_onRound = std::move(onRound);
    m_replay.reset();
    // The snapshot is taken every frame, because whether a frame starts a round is known only
    // later in that same frame.
    m_world.SetInputHook([this](engine::InputState& input) {
        m_poll.Time = m_world.GetTime();
        m_poll.FixedAccumulator = m_world.FixedAccumulator();
        m_poll.Random = m_world.GetRandom().GetState();
        m_poll.Current = {m_poll.Time.UnscaledDeltaTime, FrameInput::Read(input)};
        // The opening frame is not added here, as no recording exists yet when its input is read;
        // OnStateChanged adds it from the snapshot.
        if (m_replay) m_replay->Frames.push_back(m_poll.Current);
    });
    if (auto* states = m_world.FindObjectOfType<Vosk::Core::StateManager>(true))
        m_states = {states->OnStateChanged, [this](const std::string& state) { OnStateChanged(state); }};
}

// The last finished round stays available through LastRound.
void RoundRecorder::Stop() {
    m_world.SetInputHook(nullptr);
    m_states.Reset();
    m_replay.reset();
}

void RoundRecorder::OnStateChanged(const std::string& state) {
    if (m_replay) {
        // Only the first state after "game" is kept. The recording stays open until the end of the
        // frame, so that this frame's hash and the result still get in.
        if (state != "game" && !m_endState) m_endState = state;
        return;
    }
    if (state != "game") return;
    Replay replay;
    Header& h = replay.Head;
    h.GameVersion = m_gameVersion;
    h.Seed = m_seed;
    // Random state and clocks come from the snapshot, not from the world as it is now, because a
    // playback restores them right after reading the first frame's input.
    h.RandomState = m_poll.Random;
    const engine::TimeState& t = m_poll.Time;
    h.GameTime = t.GameTime;
    h.FixedTime = t.FixedTime;
    h.UnscaledTime = t.UnscaledTime;
    h.FixedAccumulator = m_poll.FixedAccumulator;
    h.FrameCount = t.FrameCount;
    h.TimeScale = t.TimeScale;
    h.FixedDeltaTime = t.FixedDeltaTime;
    h.MaximumDeltaTime = t.MaximumDeltaTime;
    h.ScreenWidth = m_world.GetApplication().ScreenWidth;
    h.ScreenHeight = m_world.GetApplication().ScreenHeight;
    h.NamesHandedOut = PilotNames::HandedOut();
    // The save is copied as the round opens, before its later frames can change it.
    for (const auto& entry : m_world.GetPrefs().Values()) {
        const std::string& key = entry.first;
        std::visit([&h, &key](const auto& v) { h.Save[key] = v; }, entry.second);
    }
    replay.Frames.push_back(m_poll.Current);
    m_replay = std::move(replay);
    m_fieldFilled = false;
    m_endState.reset();
}

// The field is built by the game manager's reaction to the same state change, after this recorder's
// may have run: it is read at the end of the first frame.
void RoundRecorder::FillField() {
    Header& h = m_replay->Head;
    auto* levels = m_world.FindObjectOfType<LevelManager>(true);
    auto* cars = m_world.FindObjectOfType<CarsManager>(true);
    if (levels && levels->GetLevel()) {
        if (auto* save = m_world.FindObjectOfType<Vosk::Core::SaveManager>(true)) h.Level = save->GetLevel();
        h.Arena = levels->GetLevel()->Arena;
        h.FieldSize = levels->FieldSize();
    }
    if (cars) {
        h.Opponents = cars->DrawnCarIds();
        if (const Car* player = cars->GetPlayerCar()) {
            h.PlayerCar = player->GetGameObject()->GetName();
            h.MaxVelocity = player->GetMaxVelocity();
            h.Acceleration = player->GetAcceleration();
            h.Steering = player->GetSteering();
            const engine::Color& c = player->Color();
            h.PlayerColor = {c.r, c.g, c.b, c.a};
        }
    }
    // An equipped car item's id takes the place of the object name set above, which remains only
    // when nothing is equipped.
    if (auto* inventory = m_world.FindObjectOfType<Vosk::Inventory::InventoryManager>(true)) {
        auto equipped = inventory->GetItems(c_carItemType, Vosk::Inventory::InventoryItemState::EQUIPPED);
        if (!equipped.empty()) h.PlayerCar = equipped.front()->Id;
    }
    m_fieldFilled = true;
}

void RoundRecorder::OnEndOfFrame() {
    if (!m_replay) return;
    if (!m_fieldFilled) FillField();
    const double played = m_world.GetTime().GameTime - m_replay->Head.GameTime;
    // The number of hashes so far is the index of the next second: with 9 stored, the next is due
    // at 10 seconds, has index 9 and includes the dent offsets. The playback counts in the same
    // way, so both runs hash at the same frames.
    while (played >= static_cast<double>(m_replay->SecondHashes.size() + 1))
        m_replay->SecondHashes.push_back(
            HashState(m_world, HashesDentOffsets(m_replay->SecondHashes.size())));
    if (!m_endState) return;
    Result& end = m_replay->End;
    end.EndState = *m_endState;
    if (auto* cars = m_world.FindObjectOfType<CarsManager>(true)) {
        end.Position = cars->PlayerPosition();
        end.Kills = cars->PlayerKills();
        end.Cars = cars->CarsTotal();
    }
    // Moved out and cleared before the callback, which therefore sees Recording() false and
    // LastRound() already on this round. The reference it gets is to m_last, which the next
    // finished round overwrites.
    m_last = std::move(*m_replay);
    m_replay.reset();
    if (m_onRound) m_onRound(*m_last);
}

}  // namespace derby::replay
