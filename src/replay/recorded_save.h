#pragma once
// The save a recorded round started from, as preferences a playback world is made with (in memory only:
// a replay never touches the player's own save).
#include <memory>

#include "engine/storage/prefs.h"
#include "replay/replay.h"

namespace derby::replay {

std::unique_ptr<engine::Prefs> RecordedSave(const Header& header);

}  // namespace derby::replay
