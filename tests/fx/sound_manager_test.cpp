/*
 * Tests the sound manager with generated clips of known length, so that the moment a voice becomes
 * free can be worked out. Make provides the id list, or a content folder that lacks it, hands the
 * manager its assets and steps one frame so that it starts. The tests then play and stop ids, let
 * simulated time pass and inspect the audio sources and the log. Where the saved setting matters,
 * the save store is created and written before Make, since the manager reads it shortly after
 * starting.
 */
#include <gtest/gtest.h>

#include "core/save_manager.h"
#include "engine/storage/resources.h"
#include "fx/sound_manager.h"
#include "support/temp_dir.h"
#include "support/test_world.h"

namespace {

using derby::test::WorldTest;
using engine::LogLevel;
using Vosk::Sound::SoundAsset;
using Vosk::Sound::SoundManager;

// A clip of `seconds` of a quiet tone at 8 kHz.
engine::AudioClipPtr Tone(const std::string& name, float seconds) {
    // The samples are one constant value, as these tests look at timing and settings and not at
    // the sound itself. A length of 0.5 s gives 4000 samples.
    std::vector<float> samples(static_cast<size_t>(seconds * 8000.0f), 0.1f);
    return engine::AudioClip::CreateFloat(name, std::move(samples), 8000);
}

class SoundManagerTest : public WorldTest {
protected:
    // A manager with a two-voice one-shot, a looping music and an id listed but without an asset.
    SoundManager* Make(bool withIds = true) {
        if (withIds) {
            World().GetResources().AddText("SoundIds", R"({"Ids": ["bip1", "game-loop", "unassigned"]})");
        } else {
            engine::WorldOptions options;
            options.ContentDir = m_emptyContent.Path();  // a content folder without the id list
            // Replaces the fixture's whole world, so objects or pointers obtained from the earlier
            // one must not be used after Make(false).
            m_world = std::make_unique<engine::World>(std::move(options));
        }
        auto* manager = World().CreateGameObject("Sound")->AddComponent<SoundManager>();
        // Filled in before the first frame, because the sources are built from this list when the
        // manager starts. The values are id, clip, volume, number of voices and loop flag.
        manager->m_soundList = {
            SoundAsset{"bip1", Tone("bip1", 0.5f), 0.5f, 2, false},
            SoundAsset{"game-loop", Tone("loop", 1.0f), 0.8f, 1, true},
        };
        StepFrame();
        return manager;
    }
    // A member, so that the folder outlives Make and is still there while the replaced world uses
    // it.
    derby::test::TempDir m_emptyContent;
};

// The voices of an asset are AudioSource components side by side on one child object named after
// the id, so two voices mean two components and not two children.
TEST_F(SoundManagerTest, BuildsOneChildPerAssetWithItsVoices) {
    SoundManager* manager = Make();
    engine::GameObject* bips = manager->GetSourcesObject("bip1");
    ASSERT_NE(bips, nullptr);
    EXPECT_EQ(bips->GetName(), "bip1");
    auto voices = bips->GetComponents<engine::AudioSource>();
    ASSERT_EQ(voices.size(), 2u);
    for (auto* voice : voices) {
        EXPECT_FALSE(voice->IsPlaying());  // no automatic play
        EXPECT_FLOAT_EQ(voice->GetVolume(), 0.5f);
        EXPECT_FALSE(voice->GetLoop());
        EXPECT_EQ(voice->GetClip()->Name(), "bip1");
    }
    ASSERT_NE(manager->GetSourcesObject("game-loop"), nullptr);
    EXPECT_TRUE(manager->GetSourcesObject("game-loop")->GetComponents<engine::AudioSource>()[0]->GetLoop());
}

// The first voice plays from 0 to 0.5 s. The second starts at 0.2 s and at pitch 0.5 needs 1 s for
// the same clip, so it ends at 1.2 s. The check after the second step falls at 0.6 s, when just
// the first is free again.
TEST_F(SoundManagerTest, AThirdRequestWithBothVoicesBusyIsDroppedUntilOneEnds) {
    SoundManager* manager = Make();
    engine::AudioSource* first = manager->PlaySound("bip1");
    StepSeconds(0.2f);
    engine::AudioSource* second = manager->PlaySound("bip1", 0.5f, 0.5f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_FLOAT_EQ(second->GetVolume(), 0.25f);  // asset volume × factor
    EXPECT_FLOAT_EQ(second->GetPitch(), 0.5f);

    EXPECT_EQ(manager->PlaySound("bip1"), nullptr);
    EXPECT_TRUE(first->IsPlaying());  // nothing playing was cut
    EXPECT_TRUE(second->IsPlaying());

    StepSeconds(0.4f);  // the first (0.5 s clip) has ended; the second, at half speed, not yet
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_TRUE(second->IsPlaying());
    // The voice that ended is reused, so the same pointer comes back. A caller that kept it from
    // an earlier play now holds the new sound.
    EXPECT_EQ(manager->PlaySound("bip1"), first);
    EXPECT_FLOAT_EQ(first->GetVolume(), 0.5f);  // volume and pitch are set again on every play
    EXPECT_FLOAT_EQ(first->GetPitch(), 1.0f);
    EXPECT_EQ(m_log.Count(LogLevel::Warning), 0u);
}

// The last two ids would log warnings if sound were on. The empty log shows that the active flag
// is tested before the lookups.
TEST_F(SoundManagerTest, DisabledSoundReturnsNothingAndLogsNothing) {
    SoundManager* manager = Make();
    manager->SetSoundActive(false);
    m_log.Clear();
    for (const char* id : {"bip1", "game-loop", "unassigned", "never-listed"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(manager->PlaySound(id), nullptr);
        EXPECT_EQ(manager->PlaySound(id, 1.0f, 1.0f), nullptr);
    }
    EXPECT_TRUE(m_log.Entries().empty());
    manager->SetSoundActive(true);
    EXPECT_NE(manager->PlaySound("bip1"), nullptr);
}

TEST_F(SoundManagerTest, FollowsTheSavedSoundSettingFromJustAfterStart) {
    auto* save = World().CreateGameObject("Save")->AddComponent<Vosk::Core::SaveManager>();
    StepFrame();  // the store's first start wipes an unversioned store
    save->SetSoundEnabled(false);
    SoundManager* manager = Make();
    EXPECT_TRUE(manager->IsSoundActive());  // until the delayed sync, requests are honoured
    StepSeconds(0.2f);
    EXPECT_FALSE(manager->IsSoundActive());
    EXPECT_EQ(manager->PlaySound("bip1"), nullptr);
    save->SetSoundEnabled(true);
    // Reads the saved value again on request, so the change takes effect at once, without stepping
    // the world.
    manager->SyncWithSave();
    EXPECT_NE(manager->PlaySound("bip1"), nullptr);
}

TEST_F(SoundManagerTest, UnknownIdsWarnAndPlayNothing) {
    struct Case {
        const char* id;
        bool notInListWarning;
    };
    const Case cases[] = {
        {"never-listed", true},  // not in the list: both warnings
        {"unassigned", false},   // listed, but no asset
    };
    SoundManager* manager = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        m_log.Clear();
        EXPECT_EQ(manager->PlaySound(c.id), nullptr);
        const std::string id = c.id;
        EXPECT_EQ(m_log.Contains(LogLevel::Warning, "sound id " + id + " not found in SoundIds file"),
                  c.notInListWarning);
        EXPECT_TRUE(m_log.Contains(LogLevel::Warning, "SoundAsset " + id + " not registered"));
        // The two warnings are independent: an unlisted id gets both, while a listed id without an
        // asset gets the second alone.
        EXPECT_EQ(m_log.Count(LogLevel::Warning), c.notInListWarning ? 2u : 1u);
        manager->StopSound(c.id);  // harmless
    }
}

TEST_F(SoundManagerTest, StoppedMusicRestartsFromTheBeginningAndKeepsLooping) {
    SoundManager* manager = Make();
    engine::AudioSource* music = manager->PlaySound("game-loop", 1.0f, 1.0f);
    ASSERT_NE(music, nullptr);
    music->SetLoop(false);  // whatever a caller did to the source, the asset's flag comes back
    manager->StopSound("game-loop");
    EXPECT_FALSE(music->IsPlaying());
    // Getting the same source back is certain here because this asset has a single voice; it also
    // means the stop has freed that voice.
    EXPECT_EQ(manager->PlaySound("game-loop", 0.5f, 1.0f), music);
    EXPECT_TRUE(music->GetLoop());
    StepSeconds(0.5f);
    manager->StopSound("game-loop");
    EXPECT_FALSE(music->IsPlaying());
    ASSERT_EQ(manager->PlaySound("game-loop"), music);
    // About 0.5 s had been played before the stop, so a stop that worked like a pause would show
    // that time here instead of 0.
    EXPECT_FLOAT_EQ(music->GetTime(), 0.0f);
    StepSeconds(2.5f);  // past the 1 s clip twice
    EXPECT_TRUE(music->IsPlaying());
}

// The two assets are still assigned in this case, yet no child object is built: a missing id list
// ends the setup as a whole.
TEST_F(SoundManagerTest, WithoutTheIdListNoSourcesAreBuilt) {
    SoundManager* manager = Make(false);
    EXPECT_TRUE(m_log.Contains(LogLevel::Error, "SoundIds file not found in resources folder"));
    EXPECT_EQ(manager->GetSourcesObject("bip1"), nullptr);
    EXPECT_EQ(manager->GetTransform()->ChildCount(), 0);
}

}  // namespace
