// Named resources and data files from a content folder, and names that try to leave it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/storage/resources.h"
#include "support/temp_dir.h"

namespace {

using derby::test::TempDir;
using derby::test::WriteFileBytes;
using engine::LogCapture;
using engine::LogLevel;
using engine::Resources;
namespace fs = std::filesystem;

class ResourcesTest : public ::testing::Test {
protected:
    // m_resources gets its root before that folder exists, so the tests rely on files being looked
    // up at load time, not at construction. The last file sits beside content, where a name that
    // climbs too far would land.
    ResourcesTest() : m_resources(m_dir / "content") {
        fs::create_directories(m_dir / "content" / "resources" / "lists");
        fs::create_directories(m_dir / "content" / "data");
        WriteFileBytes(m_dir / "content" / "resources" / "names.txt", "Ann\nBob\n");
        WriteFileBytes(m_dir / "content" / "resources" / "lists" / "ids.json", R"(["a", "b"])");
        WriteFileBytes(m_dir / "content" / "resources" / "broken.json", "[1, 2");
        WriteFileBytes(m_dir / "content" / "data" / "cars.json", R"({"count": 3})");
        WriteFileBytes(m_dir / "secret.txt", "outside");
    }
    // Must stay above m_resources: members are built in declaration order, and the path given to
    // m_resources is made from m_dir.
    TempDir m_dir;
    Resources m_resources;
    LogCapture m_log;
};

TEST_F(ResourcesTest, LoadsByNameWithOrWithoutExtension) {
    EXPECT_EQ(m_resources.LoadText("names"), "Ann\nBob\n");
    EXPECT_EQ(m_resources.LoadText("names.txt"), "Ann\nBob\n");
    EXPECT_EQ(m_resources.LoadJson("lists/ids")->size(), 2u);
    EXPECT_EQ((*m_resources.LoadData("cars.json"))["count"], 3);
    EXPECT_FALSE(m_resources.LoadText("missing"));
    EXPECT_EQ(m_log.Count(LogLevel::Error), 0u);  // missing is for the caller to report
    // Added text wins over the file of the same name, even though that file has been loaded
    // already.
    m_resources.AddText("names", "Zed");
    EXPECT_EQ(m_resources.LoadText("names"), "Zed");
}

TEST_F(ResourcesTest, MalformedJsonIsReportedAndGivesNothing) {
    EXPECT_FALSE(m_resources.LoadJson("broken"));
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, "broken"));
}

TEST_F(ResourcesTest, NamesThatLeaveTheirFolderAreRefused) {
    const std::string outside = (m_dir / "secret.txt").string();
    // From resources, "lists/../../../secret" goes down one level and up three, to the folder of
    // secret.txt, with the extension left off as in LoadText("names"). The length 6 keeps the zero
    // byte and what follows it; without it the string would end at "na".
    const std::string cases[] = {outside, "../../secret.txt", "lists/../../../secret", "..",
                                 std::string("na\0mes", 6)};
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        m_log.Clear();
        EXPECT_FALSE(m_resources.LoadText(name));
        EXPECT_FALSE(m_resources.LoadData(name));
        // One error from each loader: a refused name is logged, while a merely missing one is not.
        EXPECT_EQ(m_log.Count(LogLevel::Error), 2u);
    }
    // Dots inside a name are fine.
    WriteFileBytes(m_dir / "content" / "resources" / "v1..2.txt", "ok");
    EXPECT_EQ(m_resources.LoadText("v1..2"), "ok");
}

}  // namespace
