#pragma once
// The files of the content folder without which the game cannot run: the id lists the state machine,
// screens, sounds, particles and pool are built from, the nickname list, and the data assets. The
// launcher checks them before the first frame so that a broken install fails with one clear message
// instead of a run that "works" with an empty state.
#include <string>
#include <vector>

namespace Vosk::Core {

// Paths relative to the content folder, '/'-separated.
const std::vector<std::string>& RequiredContentFiles();

}  // namespace Vosk::Core
