/*
 * Finds the content folder and proves it usable before a world is built. PrepareContent gathers
 * the candidate places into one search, then tests the result in steps: found, is a directory, has
 * the required files, font present. The first failing step fills Error and returns, so main sees
 * either a message or a folder, never both.
 */
#include "app/content_setup.h"

#include <cstdlib>

#include "core/content_manifest.h"
#include "engine/storage/content_locator.h"
#include "engine/ui/font_file.h"

namespace derby::app {
namespace {

constexpr const char* c_contentVariable = "DERBY_CONTENT_DIR";

// The separator goes in only once text is non-empty: {"a", "b"} with ", " gives "a, b", and an
// empty list gives "".
std::string Join(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : separator) + item;
    return text;
}

}  // namespace

ContentSetup PrepareContent(const Options& options, const char* argv0) {
    engine::ContentSearch search;
    search.CommandLine = options.ContentDir;
    // getenv returns null for an unset variable, and a path cannot be built from a null pointer,
    // hence the test.
    if (const char* value = std::getenv(c_contentVariable)) search.Environment = std::filesystem::path(value);
    search.Executable = engine::RunningExecutable(argv0);
    search.ShareName = "derby";
    search.BuildDir = DERBY_BUILD_DIR;
    search.SourceContent = DERBY_SOURCE_CONTENT_DIR;
    const engine::ContentLocation location = engine::LocateContent(search);

    ContentSetup setup;
    // Names the variable itself instead of the word "environment", so the messages below tell the
    // player which setting to change.
    const std::string origin = location.Origin == "environment" ? std::string("from ") + c_contentVariable
                                                                : "from " + location.Origin;
    if (location.Dir.empty()) {
        setup.Error = "cannot find the game's content; looked at:\n  " + Join(location.Tried, "\n  ") +
                      "\nGive the folder with --content-dir DIR or " + c_contentVariable + ".";
        return setup;
    }
    // The error_code overload does not throw; a path that cannot be examined simply counts as no
    // directory.
    std::error_code error;
    if (!std::filesystem::is_directory(location.Dir, error)) {
        setup.Error = "the content folder '" + location.Dir.string() + "' (" + origin + ") does not exist";
        return setup;
    }
    // Lists all the missing files in one message, so that a player need not repair them one run at
    // a time.
    const std::vector<std::string> missing =
        engine::MissingContent(location.Dir, Vosk::Core::RequiredContentFiles());
    if (!missing.empty()) {
        setup.Error = "the content folder '" + location.Dir.string() + "' (" + origin +
                      ") lacks what the game needs: " + Join(missing, ", ");
        return setup;
    }
    if (!engine::UiFontFile()) {
        setup.Error = "the font " + engine::FontRequest{}.Describe() +
                      " was not found through fontconfig (Debian ships it in fonts-dejavu-core)";
        return setup;
    }
    // Set only after every check has passed, which keeps ContentDir empty whenever Error is set.
    setup.ContentDir = location.Dir;
    return setup;
}

}  // namespace derby::app
