// Where the data directory is, and what happens when it cannot be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/base/log.h"
#include "engine/storage/user_dirs.h"
#include "support/temp_dir.h"

namespace {

using derby::test::TempDir;
using derby::test::WriteFileBytes;
using engine::LogCapture;
using engine::LogLevel;
using engine::UserDirs;
namespace fs = std::filesystem;

// Sets (or unsets, with nullopt) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        // The value is copied into m_old because a later setenv or unsetenv may invalidate what
        // getenv returned. A variable that was unset leaves m_old without a value, which differs
        // from holding an empty string: the destructor then unsets the name again.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the callers pass literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(UserDirsTest, DataDirectoryComesFromTheOverrideThenXdgThenHome) {
    struct Case {
        const char* name;
        std::string override;
        std::optional<std::string> xdg;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"override wins", "/srv/derby-data", "/xdg", "/srv/derby-data"},
        {"absolute XDG_DATA_HOME", "", "/xdg", "/xdg/derby"},
        {"relative XDG_DATA_HOME is ignored", "", "relative/dir", "/home/ann/.local/share/derby"},
        {"empty XDG_DATA_HOME is ignored", "", "", "/home/ann/.local/share/derby"},
        {"no XDG_DATA_HOME", "", std::nullopt, "/home/ann/.local/share/derby"},
    };
    // Fixed for all the cases, so the fallback paths do not depend on who runs the test.
    ScopedEnv home("HOME", "/home/ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set afresh for each case and put back at the end of the pass. An empty string and
        // nullopt are different states of the variable, yet both must lead to the HOME fallback.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(UserDirs::ResolveDataDirectory(c.override), fs::path(c.expected));
    }
}

TEST(UserDirsTest, MissingDirectoryIsCreatedWithItsParents) {
    TempDir dir;
    // Neither a nor b exists yet, so three levels have to be made: a, b and derby.
    ScopedEnv xdg("XDG_DATA_HOME", (dir / "a" / "b").string());
    std::optional<fs::path> made = UserDirs::DataDirectory();
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, dir / "a" / "b" / "derby");
    EXPECT_TRUE(fs::is_directory(*made));
    // Asking again for an existing directory is fine.
    EXPECT_EQ(UserDirs::DataDirectory(), made);
}

TEST(UserDirsTest, UncreatableDirectoryIsReported) {
    TempDir dir;
    WriteFileBytes(dir / "file", "x");
    LogCapture log;
    // A regular file stands where a parent folder is needed, so creation fails whatever rights the
    // test runs with.
    const fs::path wanted = dir / "file" / "data";
    EXPECT_FALSE(UserDirs::DataDirectory(wanted));
    EXPECT_TRUE(log.Contains(LogLevel::Error, wanted.string()));
}

}  // namespace
