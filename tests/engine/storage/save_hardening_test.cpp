// Damaged, planted and raced save files: what the player keeps in each case.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/save_manager.h"
#include "engine/base/log.h"
#include "engine/sdk/outbox.h"
#include "engine/storage/data_folder_lock.h"
#include "engine/storage/prefs.h"
#include "engine/storage/user_dirs.h"
#include "game/inventory_manager.h"
#include "support/temp_dir.h"
#include "support/test_world.h"

namespace {

using derby::test::ReadFileBytes;
using derby::test::TempDir;
using derby::test::WriteFileBytes;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;
using Vosk::Core::SaveManager;
namespace fs = std::filesystem;

std::string SaveText(const std::string& values) {
    return R"({"format": "derby-prefs", "version": 1, "values": {)" + values + "}}";
}

class SaveHardeningTest : public ::testing::Test {
protected:
    fs::path File() const { return m_dir / "prefs.json"; }
    fs::path Prev() const { return Prefs::Companion(File(), Prefs::c_previousSuffix); }
    fs::path Damaged() const { return Prefs::Companion(File(), Prefs::c_damagedSuffix); }

    // A world whose save is File(), with the save store started (its version check done).
    SaveManager* StartGame() {
        engine::WorldOptions options;
        options.Preferences = std::make_unique<Prefs>(File());
        m_world = std::make_unique<engine::World>(std::move(options));
        engine::GameObject* managers = m_world->CreateGameObject("Managers");
        SaveManager* save = managers->AddComponent<SaveManager>();
        m_inventory = managers->AddComponent<Vosk::Inventory::InventoryManager>();
        m_world->Step(1.0f / 60.0f);
        return save;
    }

    TempDir m_dir;
    LogCapture m_log;
    std::unique_ptr<engine::World> m_world;
    Vosk::Inventory::InventoryManager* m_inventory = nullptr;
};

// Files that are not a save at all must be moved aside unread, and the start must neither hang nor
// read without end; the previous save is what the player keeps.
TEST_F(SaveHardeningTest, PlantedFilesUnderTheSaveNameAreMovedAsideUnreadAndThePreviousSaveKept) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"dangling link", [](const fs::path& p) { fs::create_symlink(p.string() + ".nowhere", p); }},
        {"larger than the limit",
         [](const fs::path& p) { WriteFileBytes(p, std::string(Prefs::c_maxFileBytes + 1, ' ')); }},
        {"format of the wrong type",
         [](const fs::path& p) { WriteFileBytes(p, R"({"format": 1, "version": 1, "values": {}})"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(m_dir.Path()))
            fs::remove_all(entry.path());
        WriteFileBytes(Prev(), SaveText(R"("Currencycoin": {"int": 7030})"));
        c.plant(File());
        Prefs prefs(File());
        EXPECT_EQ(prefs.LoadedFrom(), Prefs::Origin::Previous);
        EXPECT_EQ(prefs.GetInt("Currencycoin"), 7030);
        EXPECT_FALSE(fs::exists(fs::symlink_status(File())));
        EXPECT_TRUE(fs::exists(fs::symlink_status(Damaged())));
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(Prefs(File()).GetInt("Currencycoin"), 7030);
    }
}

// A wrong-typed entry is a damaged entry: the player keeps that entry's value from the previous save,
// or its default when the previous save has none; the other entries and the file stay as they are.
TEST_F(SaveHardeningTest, WrongTypedEntriesFallBackToThePreviousSaveThenToTheDefault) {
    struct Case {
        const char* key;
        const char* damaged;   // the entry in the main file
        const char* previous;  // the entry in .prev ("" = absent)
        std::function<void(SaveManager&)> expect;
    };
    const Case cases[] = {
        {"Currencycoin", R"({"string": "lots"})", R"({"int": 7030})",
         [this](SaveManager&) { EXPECT_EQ(m_inventory->GetCurrency("coin"), 7030); }},
        {"Currencycoin", R"({"float": 3.5})", "",
         [this](SaveManager&) { EXPECT_EQ(m_inventory->GetCurrency("coin"), 0); }},
        {"Level", R"({"string": "9"})", R"({"int": 9})", [](SaveManager& s) { EXPECT_EQ(s.GetLevel(), 9); }},
        {"Level", R"({"float": 9})", R"({"float": 2})", [](SaveManager& s) { EXPECT_EQ(s.GetLevel(), 1); }},
        {"SoundEnabled", R"({"string": "no"})", R"({"int": 0})",
         [](SaveManager& s) { EXPECT_FALSE(s.GetSoundEnabled()); }},
        {"PlayerName", R"({"int": 5})", R"({"string": "Ann"})",
         [](SaveManager& s) { EXPECT_EQ(s.GetPlayerName(), "Ann"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.damaged);
        std::string main = R"("v": {"string": "1.0"}, "Currencyexp": {"int": 40}, ")" + std::string(c.key) +
                           "\": " + c.damaged;
        WriteFileBytes(File(), SaveText(main));
        WriteFileBytes(Prev(), SaveText(*c.previous ? "\"" + std::string(c.key) + "\": " + c.previous : ""));
        m_log.Clear();
        SaveManager* save = StartGame();
        c.expect(*save);
        c.expect(*save);  // the repaired entry reads the same again, without a second warning
        EXPECT_EQ(m_log.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(m_log.Contains(LogLevel::Warning, c.key));
        EXPECT_EQ(m_inventory->GetCurrency("exp"), 40);  // nothing else is touched, nothing wiped
        m_world.reset();
    }
}

TEST_F(SaveHardeningTest, AWrongTypedVersionNeverWipesAndARealChangeKeepsTheOldSave) {
    // Damaged version, no previous save: taken as the current version; progress stays.
    WriteFileBytes(File(), SaveText(R"("v": {"int": 1}, "Level": {"int": 6})"));
    SaveManager* save = StartGame();
    EXPECT_EQ(save->GetLevel(), 6);
    EXPECT_EQ(m_world->GetPrefs().GetString("v"), "1.0");
    m_world.reset();

    // A real version change wipes, but the old save is kept whole beside it first.
    WriteFileBytes(File(), SaveText(R"("v": {"string": "0.9/old"}, "Level": {"int": 6})"));
    save = StartGame();
    EXPECT_EQ(save->GetLevel(), 1);
    const fs::path kept = Prefs::Companion(File(), ".v0.9_old");
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(Prefs(kept).GetInt("Level"), 6);
}

TEST_F(SaveHardeningTest, CountersAtTheEndOfIntStopThereInsteadOfWrapping) {
    WriteFileBytes(File(), SaveText(R"("v": {"string": "1.0"}, "Currencycoin": {"int": 2147483600},
                                        "Level": {"int": 2147483647})"));
    SaveManager* save = StartGame();
    m_inventory->AddCurrency("coin", 500);
    EXPECT_EQ(m_inventory->GetCurrency("coin"), INT_MAX);
    m_inventory->AddTempCurrency("coin", INT_MAX);
    m_inventory->AddTempCurrency("coin", 100);
    EXPECT_EQ(m_inventory->GetTempCurrency("coin"), INT_MAX);
    m_inventory->CreditTempCurrency();
    EXPECT_EQ(m_inventory->GetCurrency("coin"), INT_MAX);
    save->GoToNextLevel();
    EXPECT_EQ(save->GetLevel(), INT_MAX);
    save->ForceLevel(INT_MIN);
    save->GoToPrevLevel();
    EXPECT_EQ(save->GetLevel(), 1);
}

TEST_F(SaveHardeningTest, HundredDamagedCopiesNeitherBlockTheMoveNorFillTheFolder) {
    WriteFileBytes(Damaged(), "old");
    for (int n = 1; n < 100; ++n)
        WriteFileBytes(Prefs::Companion(File(), (".damaged." + std::to_string(n)).c_str()), "old");
    WriteFileBytes(File(), "{ torn");
    WriteFileBytes(Prev(), SaveText(R"("Level": {"int": 4})"));
    Prefs prefs(File());
    EXPECT_EQ(prefs.GetInt("Level"), 4);
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(ReadFileBytes(Prefs::Companion(File(), ".damaged.100")), "{ torn");
    size_t copies = 0;
    for (const auto& entry : fs::directory_iterator(m_dir.Path()))
        copies += entry.path().filename().string().rfind("prefs.json.damaged", 0) == 0;
    EXPECT_EQ(copies, Prefs::c_keptDamagedCopies);
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(Prefs(File()).GetInt("Level"), 4);
}

// Links planted under the names the game writes must never carry a write outside the data folder.
TEST_F(SaveHardeningTest, PlantedLinksNeverCarryAWriteOutsideTheDataFolder) {
    TempDir outside;
    const fs::path victim = outside / "victim";
    struct Case {
        const char* name;
        std::function<bool()> write;  // true when the game's write succeeded
        fs::path link;
    };
    const fs::path analytics = m_dir / "analytics";
    const Case cases[] = {
        {"temporary file",
         [&] {
             Prefs p(File());
             p.SetInt("Coins", 1);
             return p.Save();
         },
         Prefs::Companion(File(), Prefs::c_temporarySuffix)},
        {"lock file",
         [&] {
             Prefs p(File());
             p.SetInt("Coins", 1);
             return p.Save();
         },
         Prefs::Companion(File(), Prefs::c_lockSuffix)},
        {"outbox file",
         [&] { return engine::sdk::Outbox(analytics / "facebook.jsonl").Append("event", "x"); },
         analytics / "facebook.jsonl"},
        {"data folder lock",
         [&] {
             std::string why;
             return engine::DataFolderLock::Acquire(m_dir.Path(), why) != nullptr;
         },
         m_dir / engine::DataFolderLock::c_fileName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(analytics);
        WriteFileBytes(victim, "precious");
        fs::remove(c.link);
        fs::create_symlink(victim, c.link);
        c.write();
        EXPECT_EQ(ReadFileBytes(victim), "precious");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(victim)));
        fs::remove(c.link);
    }
    // A temporary link is simply replaced: the save itself succeeds.
    fs::create_symlink(victim, Prefs::Companion(File(), Prefs::c_temporarySuffix));
    Prefs p(File());
    p.SetInt("Coins", 2);
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(Prefs(File()).GetInt("Coins"), 2);

    // An analytics folder that is a link is refused, and so is a data folder that is one.
    fs::remove_all(analytics);
    fs::create_directory_symlink(outside.Path(), analytics);
    EXPECT_FALSE(engine::sdk::Outbox(analytics / "facebook.jsonl").Append("event", "x"));
    EXPECT_FALSE(fs::exists(outside / "facebook.jsonl"));
    const fs::path linkedData = m_dir / "linked-data";
    fs::create_directory_symlink(outside.Path(), linkedData);
    EXPECT_FALSE(engine::UserDirs::DataDirectory(linkedData));
}

TEST_F(SaveHardeningTest, OnlyOneGameAtATimeOnADataFolder) {
    std::string why;
    auto first = engine::DataFolderLock::Acquire(m_dir.Path(), why);
    ASSERT_TRUE(first);
    // A second process is turned away while the first runs...
    const pid_t child = ::fork();
    if (child == 0) {
        std::string childWhy;
        ::_exit(engine::DataFolderLock::Acquire(m_dir.Path(), childWhy) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_FALSE(engine::DataFolderLock::Acquire(m_dir.Path(), why));
    EXPECT_NE(why.find("another copy"), std::string::npos);
    // ...and welcome once it has gone.
    first.reset();
    EXPECT_TRUE(engine::DataFolderLock::Acquire(m_dir.Path(), why));
}

TEST_F(SaveHardeningTest, ATornOutboxLineIsEndedBeforeTheNextAndSkippedByReaders) {
    const fs::path file = m_dir / "analytics" / "firebase.jsonl";
    engine::sdk::Outbox outbox(file);
    ASSERT_TRUE(outbox.Append("event", "first"));
    // The disk filled up in the middle of a line.
    std::string text = ReadFileBytes(file);
    WriteFileBytes(file, text + R"({"time": "2026-12-25T07:00:00.000Z", "kind": "ev)");
    ASSERT_TRUE(outbox.Append("event", "second"));
    size_t torn = 0;
    const auto lines = engine::sdk::Outbox::ReadLines(file, &torn);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "first");
    EXPECT_EQ(lines[1]["name"], "second");
    EXPECT_EQ(torn, 1u);
}

}  // namespace
