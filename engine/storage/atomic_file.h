#pragma once
// Whole-file writes that never leave a half-written file under the target's name: the bytes go to
// <file>.tmp (created afresh, exclusively, never through a link) and are flushed, then renamed over
// <file>, and the folder is flushed. The save's copies and the replay files are written this way.
#include <filesystem>
#include <string>

namespace engine {

// False (with the reason in `why`, and nothing left at <file>.tmp) when any step fails; the previous
// content of `file`, if any, is then still there.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes, std::string& why);

}  // namespace engine
