/*
 * Picks the content folder by trying candidates in a fixed order and returning at the first that
 * applies, while noting each one it considers for a later error message. The search needs the
 * executable's own path, which RunningExecutable supplies, since both the install prefix and the
 * build-folder test are derived from it. LocateContent doesn't check the files inside the folder;
 * MissingContent does that separately.
 */
#include "engine/storage/content_locator.h"

#include <fstream>
#include <system_error>

namespace engine {
namespace {

bool IsDirectory(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Compares the folders on disk, so two spellings or a symbolic link to the same folder match;
    // a path that can't be examined counts as different.
    std::error_code error;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, error);
}

}  // namespace

ContentLocation LocateContent(const ContentSearch& search) {
    ContentLocation location;
    // An explicit choice is taken as given, existing or not: the preflight then names that folder.
    auto explicitChoice = [&](const std::filesystem::path& dir, const std::string& origin) {
        location.Dir = dir;
        location.Origin = origin;
        location.Tried.push_back(dir.string() + " (" + origin + ")");
        return location;
    };
    if (search.CommandLine) return explicitChoice(*search.CommandLine, "--content-dir");
    // A variable set to nothing counts as unset, whereas an empty command-line value is still
    // final.
    if (search.Environment && !search.Environment->empty())
        return explicitChoice(*search.Environment, "environment");

    const std::filesystem::path binDir = search.Executable.parent_path();
    if (!search.Executable.empty()) {
        // For /opt/game/bin/run, binDir is /opt/game/bin and the candidate is
        // /opt/game/share/<ShareName>.
        const std::filesystem::path installed = binDir.parent_path() / "share" / search.ShareName;
        if (IsDirectory(installed)) {
            location.Dir = installed;
            location.Origin = "install prefix";
            location.Tried.push_back(installed.string() + " (install prefix)");
            return location;
        }
        location.Tried.push_back(installed.string() + " (install prefix): no such folder");
    } else {
        location.Tried.push_back("the install prefix: the executable's own path is unknown");
    }
    // An unknown executable leaves binDir empty, which never matches, so the source tree is not
    // used then.
    if (SameFolder(binDir, search.BuildDir)) {
        location.Dir = search.SourceContent;
        location.Origin = "source tree";
        location.Tried.push_back(search.SourceContent.string() + " (source tree, for a build run in place)");
        return location;
    }
    location.Tried.push_back(search.SourceContent.string() +
                             " (source tree): not used, the executable is not in its build folder " +
                             search.BuildDir.string());
    return location;
}

std::vector<std::string> MissingContent(const std::filesystem::path& dir,
                                        const std::vector<std::string>& required) {
    std::vector<std::string> missing;
    for (const std::string& entry : required) {
        const std::filesystem::path file = dir / entry;
        std::error_code error;
        // The type is tested first because opening a FIFO could block; the trial open then shows
        // whether this process may read the file.
        if (!std::filesystem::is_regular_file(file, error) || !std::ifstream(file).good())
            missing.push_back(entry);
    }
    return missing;
}

std::filesystem::path RunningExecutable(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && self.is_absolute()) return self;
    // A bare name was found through PATH, so joining it to the current folder would give a wrong
    // path.
    if (!argv0 || std::string(argv0).find('/') == std::string::npos) return {};
    std::filesystem::path fromArgv = std::filesystem::absolute(argv0, error);
    // Dots must go because LocateContent climbs by parent_path: from /g/bin/./run it would
    // otherwise take /g/bin as the prefix.
    return error ? std::filesystem::path() : fromArgv.lexically_normal();
}

}  // namespace engine
