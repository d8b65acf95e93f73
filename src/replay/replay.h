#pragma once
// A recorded round: what decides it (the game version, the seed and the random state at its first
// frame, the clocks, the save it was played with, the screen size) and every frame's input and frame
// time from the frame that entered "game" to the frame that left it; then a hash of the simulation
// once per game-second, and the result, so that a playback can prove it saw the same round.
//
// On disk (all numbers little-endian):
//   "DERBYRPL" (8 bytes), u16 format version, u32 payload size, payload, u32 CRC-32 of everything before.
// The payload's layout is written and read in one place (replay.cpp); strings are u32 size + bytes.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/input/input_state.h"

namespace derby::replay {

// Every value the game reads from the input state in one frame (edges are derived again on playback
// from the previous frame, exactly as the live state derived them).
struct FrameInput {
    uint64_t Keys = 0;  // bit k: key k held
    engine::Vector2 Pointer{0.0f};
    bool PointerPressed = false;
    bool GamepadConnected = false;
    std::array<float, static_cast<size_t>(engine::GamepadAxis::Count)> Axes{};
    uint32_t Buttons = 0;  // bit b: gamepad button b held
    std::vector<engine::Touch> Touches;
    float Scroll = 0.0f;

    static FrameInput Read(const engine::InputState& state);
    // Writes this frame's values into `state` (whose edges were cleared by BeginFrame).
    void Apply(engine::InputState& state) const;
    bool operator==(const FrameInput&) const;
};

struct Frame {
    float FrameTime = 0.0f;  // real seconds handed to World::Step
    FrameInput Input;
};

using SaveValue = std::variant<int, float, std::string>;

struct Header {
    std::string GameVersion;
    uint32_t Seed = 0;
    std::array<uint32_t, 4> RandomState{};  // as the first frame's input was read
    // Clocks as the first frame's input was read (its own frame time already counted in).
    double GameTime = 0.0, FixedTime = 0.0, UnscaledTime = 0.0, FixedAccumulator = 0.0;
    long long FrameCount = 0;
    float TimeScale = 1.0f, FixedDeltaTime = 0.02f, MaximumDeltaTime = 0.1f;
    int ScreenWidth = 0, ScreenHeight = 0;
    int NamesHandedOut = 0;  // opponents' nicknames handed out before this round (where the list resumes)
    int Level = 0;
    std::string Arena;
    int FieldSize = 0;
    std::string PlayerCar;
    // The player's car as built: top speed (units/s), acceleration, steering.
    float MaxVelocity = 0.0f, Acceleration = 0.0f, Steering = 0.0f;
    std::array<float, 4> PlayerColor{};
    std::vector<std::string> Opponents;     // the drawn car ids, in the order of the field
    std::map<std::string, SaveValue> Save;  // the whole save as the round started
};

struct Result {
    std::string EndState;  // the state the round left "game" for: "success", "failed" or "menu"
    int Position = 0;
    int Kills = 0;
    int Cars = 0;
};

struct Replay {
    static constexpr uint16_t c_formatVersion = 1;
    static constexpr size_t c_maxFileBytes = 64u << 20;
    Header Head;
    std::vector<Frame> Frames;
    std::vector<uint64_t> SecondHashes;  // [k]: the state once k + 1 game-seconds of the round had passed
    Result End;
};

std::string Encode(const Replay& replay);
// The replay in `bytes`, or nothing with the reason in `why` (another format version, a wrong checksum,
// a truncated or malformed payload). Never reads outside `bytes`.
std::optional<Replay> Decode(const std::string& bytes, std::string& why);
// Reads and decodes `path` (a regular file of at most c_maxFileBytes).
std::optional<Replay> Load(const std::string& path, std::string& why);

}  // namespace derby::replay
