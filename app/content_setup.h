#pragma once
// Before the game is built: find the content folder and the UI font, and check that the folder holds
// what the game needs. Kept apart from main so that a build which ships its content differently (the
// browser build's preloaded files) can skip the search and keep the rest of the launcher.
#include <filesystem>
#include <string>

#include "app/command_line.h"

namespace derby::app {

struct ContentSetup {
    std::filesystem::path ContentDir;  // empty when Error is set
    std::string Error;                 // one message a person can act on; empty when all is well
};

// Searches --content-dir, $DERBY_CONTENT_DIR, <prefix>/share/derby and (for a build run in place) the
// source tree; checks the required files and the font.
ContentSetup PrepareContent(const Options& options, const char* argv0);

}  // namespace derby::app
