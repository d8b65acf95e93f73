// The hook a platform hangs on saving (the browser copies the data folder to IndexedDB in it): it runs
// after every save that reached the file, sees the new file complete, and never runs for a save that
// failed or for a store that has no file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/base/log.h"
#include "engine/storage/prefs.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using derby::test::TempDir;
using engine::Prefs;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PrefsAfterSaveTest, RunsAfterEachWrittenSaveWithTheNewFileInPlace) {
    TempDir dir;
    const fs::path file = dir / "prefs.json";
    std::vector<std::string> seen;  // the file's text each time the hook ran (outlives the store)
    Prefs prefs(file);
    prefs.SetAfterSave([&] { seen.push_back(ReadText(file)); });
    prefs.SetInt("Currencycoin", 120);
    ASSERT_TRUE(prefs.Save());
    prefs.SetInt("Currencycoin", 240);
    ASSERT_TRUE(prefs.Save());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].find("120"), std::string::npos);
    EXPECT_NE(seen[1].find("240"), std::string::npos);
    EXPECT_EQ(Prefs(file).GetInt("Currencycoin"), 240);
}

TEST(PrefsAfterSaveTest, DoesNotRunForAFailedSaveOrAStoreWithoutFile) {
    engine::LogCapture quiet;
    TempDir dir;
    // A regular file where the folder should be: the save cannot be written.
    std::ofstream(dir / "blocker") << "x";
    int calls = 0;  // outlives the stores, whose destructors save what is unsaved
    Prefs blocked(dir / "blocker" / "prefs.json");
    Prefs memory;
    blocked.SetAfterSave([&] { ++calls; });
    memory.SetAfterSave([&] { ++calls; });
    blocked.SetInt("Level", 2);
    memory.SetInt("Level", 2);
    EXPECT_FALSE(blocked.Save());
    EXPECT_TRUE(memory.Save());
    EXPECT_EQ(calls, 0);
}

}  // namespace
