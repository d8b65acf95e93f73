/*
 * Compares the save store with the preferences it writes to: defaults stored on first read, bools
 * kept as ints, level and counter operations, key prefixes and the version check. Most tests use
 * the store right after creating it and look at the raw preference values beside its getters. The
 * version check waits for the start step, so only the last test steps a world.
 */
#include "core/save_manager.h"

#include <gtest/gtest.h>

#include "engine/storage/prefs.h"
#include "support/test_world.h"

namespace {

using Vosk::Core::SaveManager;

class SaveManagerTest : public derby::test::WorldTest {
protected:
    engine::Prefs& Prefs() { return World().GetPrefs(); }
    // The store before its start step (no version check yet).
    SaveManager* MakeSave() { return World().CreateGameObject("SaveManager")->AddComponent<SaveManager>(); }
};

TEST_F(SaveManagerTest, ReadsOfAbsentKeysWriteTheirDefault) {
    SaveManager* save = MakeSave();
    const std::vector<std::pair<std::string, engine::Prefs::Value>> expected = {
        {"Level", 1},     {"LevelTries", 0},        {"GameCount", 0},    {"LastScore", 0},
        {"HighScore", 0}, {"PlayerName", "Player"}, {"SoundEnabled", 1}, {"HapticsEnabled", 1},
    };
    // The getters have to run before the loop below, since it is the read that writes a missing
    // key.
    EXPECT_EQ(save->GetLevel(), 1);
    EXPECT_EQ(save->GetLevelTries(), 0);
    EXPECT_EQ(save->GetGameCount(), 0);
    EXPECT_EQ(save->GetLastScore(), 0);
    EXPECT_EQ(save->GetHighScore(), 0);
    EXPECT_EQ(save->GetPlayerName(), "Player");
    EXPECT_TRUE(save->GetSoundEnabled());
    EXPECT_TRUE(save->GetHapticsEnabled());
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(Prefs().HasKey(key)) << key;
        EXPECT_EQ(Prefs().Values().at(key), value) << key;
    }
}

TEST_F(SaveManagerTest, BoolsAreStoredAsIntsAndOnlyOneReadsTrue) {
    SaveManager* save = MakeSave();
    save->SetBool("SoundEnabled", false);
    // The fallback of -1 differs from both stored forms of a bool, so a 0 proves that the key
    // exists.
    EXPECT_EQ(Prefs().GetInt("SoundEnabled", -1), 0);
    EXPECT_FALSE(save->GetSoundEnabled());
    // Written straight to the preferences, because SetBool stores a bool and could not produce a
    // 2.
    Prefs().SetInt("HapticsEnabled", 2);
    EXPECT_FALSE(save->GetHapticsEnabled());
    EXPECT_EQ(Prefs().GetInt("HapticsEnabled", -1), 2) << "reading must not rewrite the stored value";
    EXPECT_FALSE(save->GetBool("Absent", false));
    EXPECT_EQ(Prefs().GetInt("Absent", -1), 0);
}

TEST_F(SaveManagerTest, LevelOperations) {
    SaveManager* save = MakeSave();
    save->GoToPrevLevel();
    EXPECT_EQ(save->GetLevel(), 1) << "never below level 1";
    save->GoToNextLevel();
    save->GoToNextLevel();
    EXPECT_EQ(save->GetLevel(), 3);
    save->GoToPrevLevel();
    EXPECT_EQ(save->GetLevel(), 2);
    save->ForceLevel(0);
    EXPECT_EQ(Prefs().GetInt("Level", -1), 0) << "ForceLevel stores the value as is";
    save->AddLevelTry();
    save->AddLevelTry();
    EXPECT_EQ(save->GetLevelTries(), 2);
    save->ResetLevelTries();
    EXPECT_EQ(save->GetLevelTries(), 0);
    save->CountNewGame();
    EXPECT_EQ(save->GetGameCount(), 1);
}

TEST_F(SaveManagerTest, CompositeKeysHaveNoSeparator) {
    EXPECT_EQ(std::string(SaveManager::c_currencyPrefix) + "coin", "Currencycoin");
    EXPECT_EQ(std::string(SaveManager::c_itemStatePrefix) + "car_1", "ItemStatecar_1");
    // This prefix carries its own underscore, while the other two run straight into the id.
    // Changing any of them would cut off values already saved under the old key.
    EXPECT_EQ(std::string(SaveManager::c_speedPrefix) + "car_1", "speed_car_1");
}

TEST_F(SaveManagerTest, VersionCheckAtStartKeepsOrWipes) {
    struct Case {
        const char* stored;  // null: no version stored
        const char* build;
        bool wipes;
    };
    const Case cases[] = {
        {"1.0", "1.0", false},
        {"1.0", "1.1", true},
        {nullptr, "1.0", true},
    };
    for (const Case& c : cases) {
        // A new world per case starts with empty preferences, so no key is left over from the case
        // before.
        engine::World world;
        world.GetPrefs().SetInt("Level", 7);
        if (c.stored) world.GetPrefs().SetString("v", c.stored);
        engine::GameObject* go = world.CreateGameObject("SaveManager");
        // Inactive until the version is set, so that the check at start sees the case's build
        // value and not the default.
        go->SetActive(false);
        go->AddComponent<SaveManager>()->m_saveVersion = c.build;
        go->SetActive(true);
        EXPECT_EQ(world.GetPrefs().GetInt("Level", -1), 7) << "creation alone does not check";
        world.Step(1.0f / 60.0f);
        EXPECT_EQ(world.GetPrefs().HasKey("Level"), !c.wipes) << c.build;
        EXPECT_EQ(world.GetPrefs().GetString("v"), c.build);
        // After a wipe only the newly written version is left, which makes 1; otherwise Level and
        // the version remain, which makes 2. A save with no version is wiped like one with a
        // different version.
        EXPECT_EQ(world.GetPrefs().Values().size(), c.wipes ? 1u : 2u);
    }
}

}  // namespace
