#pragma once
// Finding the content folder (id lists, data assets) of a game that may run from its build tree, from an
// install prefix, or from wherever a player unpacked it. The places, in order:
//   1. the folder given on the command line,
//   2. the folder named by an environment variable,
//   3. <prefix>/share/<game>, where the executable is <prefix>/bin/<name> (found from its own path),
//   4. the source tree's content folder, but only for an executable still in its build folder.
// A folder given explicitly (1 or 2) is final: when it is unusable the search does not quietly go on to
// another copy of the content.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ContentSearch {
    std::optional<std::filesystem::path> CommandLine;  // --content-dir
    std::optional<std::filesystem::path> Environment;  // the environment variable's value, when set
    std::filesystem::path Executable;                  // absolute path of the running executable
    std::string ShareName;                             // <prefix>/share/<ShareName>
    std::filesystem::path BuildDir;                    // where the build puts the executable
    std::filesystem::path SourceContent;               // the source tree's content folder
};

struct ContentLocation {
    std::filesystem::path Dir;  // empty: no candidate folder exists
    std::string Origin;         // how Dir was chosen, for messages ("--content-dir", ...)
    // Each candidate looked at, with why it was or was not taken, for the error a person reads.
    std::vector<std::string> Tried;
};

ContentLocation LocateContent(const ContentSearch& search);

// The entries of `required` (paths relative to `dir`) that are not regular, readable files there.
std::vector<std::string> MissingContent(const std::filesystem::path& dir,
                                        const std::vector<std::string>& required);

// The running executable's absolute path (/proc/self/exe; else argv[0] made absolute), or empty.
std::filesystem::path RunningExecutable(const char* argv0);

}  // namespace engine
