// Where the game finds its content: the order of the places, which of them are final, and the check of
// the files the game cannot run without.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/content_manifest.h"
#include "engine/storage/content_locator.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using derby::test::TempDir;

// A scratch file system: an install prefix with share/derby, a build folder, a source content folder.
class ContentLocatorTest : public ::testing::Test {
protected:
    // No executable is created, only folders, since the search works from the path it is given.
    // "bare" has a bin folder but no share/derby and so stands for a binary moved away from its
    // content.
    ContentLocatorTest() {
        fs::create_directories(m_dir / "usr/bin");
        fs::create_directories(m_dir / "usr/share/derby");
        fs::create_directories(m_dir / "bare/bin");
        fs::create_directories(m_dir / "build");
        fs::create_directories(m_dir / "src/content");
    }
    // Fills in the automatic places and leaves the command line and environment unset, so a test
    // adds just the explicit choice it needs.
    engine::ContentSearch Search(const fs::path& executable) const {
        engine::ContentSearch search;
        search.Executable = executable;
        search.ShareName = "derby";
        search.BuildDir = m_dir / "build";
        search.SourceContent = m_dir / "src/content";
        return search;
    }
    TempDir m_dir;
};

TEST_F(ContentLocatorTest, PlacesAreTriedInOrderAndAnExplicitChoiceIsFinal) {
    // The install prefix is the folder above bin: usr/bin/derby leads to usr/share/derby, while
    // bare/bin/derby leads to bare/share/derby, which does not exist.
    const fs::path installedExe = m_dir / "usr/bin/derby", bareExe = m_dir / "bare/bin/derby",
                   buildExe = m_dir / "build/derby";
    struct Case {
        const char* what;
        fs::path executable;
        // An unset optional and an empty path are different inputs: the table uses an empty
        // environment path to check that it is passed over like an unset one.
        std::optional<fs::path> commandLine, environment;
        fs::path expected;  // empty: nothing found
        const char* origin;
    };
    // The "cli" and "env" folders are never created, yet they are expected as results. An explicit
    // choice is returned as given, so a mistyped folder does not silently fall back to other
    // content.
    const Case cases[] = {
        {"the command line beats everything", installedExe, m_dir / "cli", m_dir / "env", m_dir / "cli",
         "--content-dir"},
        {"then the environment", installedExe, std::nullopt, m_dir / "env", m_dir / "env", "environment"},
        {"an empty variable counts as unset", installedExe, std::nullopt, fs::path(),
         m_dir / "usr/share/derby", "install prefix"},
        {"then the install prefix", installedExe, std::nullopt, std::nullopt, m_dir / "usr/share/derby",
         "install prefix"},
        {"a build run in place uses the source tree", buildExe, std::nullopt, std::nullopt,
         m_dir / "src/content", "source tree"},
        {"a moved binary finds nothing", bareExe, std::nullopt, std::nullopt, fs::path(), ""},
        {"an unknown executable path finds nothing", fs::path(), std::nullopt, std::nullopt, fs::path(), ""},
    };
    for (const Case& c : cases) {
        engine::ContentSearch search = Search(c.executable);
        search.CommandLine = c.commandLine;
        search.Environment = c.environment;
        const engine::ContentLocation found = engine::LocateContent(search);
        EXPECT_EQ(found.Dir, c.expected) << c.what;
        EXPECT_EQ(found.Origin, c.origin) << c.what;
        // The list of places is filled on success as well as on failure.
        EXPECT_FALSE(found.Tried.empty()) << c.what;
    }
}

TEST_F(ContentLocatorTest, AFailedSearchSaysWhereItLookedAndWhyTheSourceTreeWasSkipped) {
    const engine::ContentLocation found = engine::LocateContent(Search(m_dir / "bare/bin/derby"));
    ASSERT_TRUE(found.Dir.empty());
    // Two entries, in search order: the install prefix, then the source tree. The places that were
    // not set add no entry.
    ASSERT_EQ(found.Tried.size(), 2u);
    EXPECT_NE(found.Tried[0].find((m_dir / "bare/share/derby").string()), std::string::npos)
        << found.Tried[0];
    EXPECT_NE(found.Tried[0].find("no such folder"), std::string::npos) << found.Tried[0];
    EXPECT_NE(found.Tried[1].find("not in its build folder"), std::string::npos) << found.Tried[1];
}

TEST_F(ContentLocatorTest, MissingContentListsAbsentAndNonFileEntries) {
    const fs::path dir = m_dir / "usr/share/derby";
    fs::create_directories(dir / "data");
    derby::test::WriteFileBytes(dir / "data/levels.json", "{}");
    // A check for mere existence would accept this folder, so it shows that the entry has to be a
    // file.
    fs::create_directories(dir / "resources/names");  // a folder where a file belongs
    const std::vector<std::string> required = {"data/levels.json", "data/cars.json", "resources/names"};
    EXPECT_EQ(engine::MissingContent(dir, required),
              (std::vector<std::string>{"data/cars.json", "resources/names"}));
    // A root that does not exist reports the whole list, in its own order, instead of throwing.
    EXPECT_EQ(engine::MissingContent(m_dir / "nowhere", required), required);
}

TEST(ContentManifest, TheSourceTreeHoldsEveryRequiredFile) {
    EXPECT_TRUE(
        engine::MissingContent(DERBY_DEFAULT_CONTENT_DIR, Vosk::Core::RequiredContentFiles()).empty());
    // An empty list would pass the check above without testing anything, so a minimum size is
    // required too.
    EXPECT_GE(Vosk::Core::RequiredContentFiles().size(), 10u);
}

TEST(RunningExecutable, IsThisTestProgram) {
    // With null passed in, the path has to come from the running process. The expected name ties
    // this test to the name of the test program, so renaming one means changing the other.
    const fs::path self = engine::RunningExecutable(nullptr);
    ASSERT_TRUE(self.is_absolute()) << self;
    EXPECT_EQ(self.filename(), "derby_tests");
}

}  // namespace
