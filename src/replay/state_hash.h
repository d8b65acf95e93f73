#pragma once
// One 64-bit hash of everything a round's outcome depends on, taken once per game-second by the recorder
// and again by the playback: per car (in the field's order) the alive flag, the pose and velocities of
// its body and of its rolling sphere, each damage zone's condition and the dents' vertex offsets; every
// crate in the scene (taken or not, where it floats); and the world's random state. Floats are hashed by
// their bits, so the two runs agree only when they agree exactly.
#include <cstddef>
#include <cstdint>

namespace engine {
class World;
}

namespace derby::replay {

// Game-seconds between hashes that include the dents' vertex offsets (the 10th, 20th, ...).
constexpr size_t c_dentOffsetsEvery = 10;
uint64_t HashState(engine::World& world, bool withDentOffsets);
// Whether the hash of game-second `index` (0 for the first) includes the vertex offsets.
inline bool HashesDentOffsets(size_t index) {
    return index % c_dentOffsetsEvery == c_dentOffsetsEvery - 1;
}

}  // namespace derby::replay
