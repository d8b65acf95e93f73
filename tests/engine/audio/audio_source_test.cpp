/*
 * Exercises audio sources against the null backend, which keeps the voices and the listener it was
 * last given. Tests create a source with a silent clip, start it and step frames; the audio system
 * then moves the positions on and hands the voices over, so a change is visible in the backend
 * after a step. Playback follows real time and ignores the game's time scale. The clip test at the
 * end needs no world and reads samples directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "support/test_world.h"

namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioSource;
using engine::AudioSystem;

constexpr int c_rate = 8000;

AudioClipPtr SilentClip(float seconds) {
    // The lengths used in these tests give whole sample counts at this rate, 2000 for 0.25 s, so
    // the cast to size_t does not shorten a clip.
    return AudioClip::CreateFloat("test", std::vector<float>(static_cast<size_t>(seconds * c_rate), 0.0f),
                                  c_rate);
}

class AudioSourceTest : public derby::test::WorldTest {
protected:
    AudioSource* MakeSource(float clipSeconds, bool loop = false, float pitch = 1.0f) {
        auto* object = World().CreateGameObject("speaker");
        auto* source = object->AddComponent<AudioSource>();
        // Playback then begins with the test's own Play call, which the frame counts below rely
        // on.
        source->SetPlayOnAwake(false);
        source->SetClip(SilentClip(clipSeconds));
        source->SetLoop(loop);
        source->SetPitch(pitch);
        return source;
    }
    // Frames stepped at 60 Hz until the source stops (or the limit).
    int FramesUntilStopped(AudioSource* source, int limit = 1000) {
        // The check follows the step, so the result includes the frame in which the source
        // stopped. The limit turns a source that never stops into -1, a failed comparison instead
        // of an endless loop.
        for (int frame = 1; frame <= limit; ++frame) {
            StepFrame();
            if (!source->IsPlaying()) return frame;
        }
        return -1;
    }
    AudioSystem& Audio() { return World().GetSystem<AudioSystem>(); }
    const engine::NullAudioBackend& Null() {
        // The cast is not checked at run time; it relies on the test world being set up with the
        // null backend.
        return static_cast<engine::NullAudioBackend&>(Audio().GetBackend());
    }
};

TEST_F(AudioSourceTest, OneShotStopsAfterItsLengthOverPitch) {
    struct Case {
        float length, pitch;
    };
    for (Case c : {Case{1.0f, 1.0f}, Case{1.0f, 2.0f}, Case{0.5f, 0.5f}, Case{0.25f, 1.5f}}) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " pitch " << c.pitch);
        AudioSource* source = MakeSource(c.length, false, c.pitch);
        source->Play();
        const int frames = FramesUntilStopped(source);
        const float expected = c.length / c.pitch * 60.0f;  // frames, counting the starting frame
        // One more frame than the playing time needs, because the starting frame plays at 0: 0.25
        // s at pitch 1.5 takes 10 frames and stops at about the 11th. The tolerance lets rounding
        // in the summed frame times move the end by one frame.
        EXPECT_NEAR(frames, expected + 1.0f, 1.01f);
        // Reaching the end rewinds the source, so a time of 0 does not mean that it never played.
        EXPECT_EQ(source->GetTime(), 0.0f);
        // Each case starts without the previous case's source in the world.
        World().DestroyImmediate(source->GetGameObject());
    }
}

TEST_F(AudioSourceTest, LoopWrapsAndKeepsPlaying) {
    AudioSource* source = MakeSource(0.5f, true);
    source->Play();
    StepFrames(100);  // the starting frame plays at 0, then 99 frames of 1/60 s: 1.65 s into a 0.5 s loop
    ASSERT_TRUE(source->IsPlaying());
    // 1.65 s leaves 0.15 s after three passes of 0.5: the wrap keeps the surplus, where a jump
    // back to 0 would lose a little time on each pass.
    EXPECT_NEAR(source->GetTime(), std::fmod(99.0 / 60.0, 0.5), 1e-4);
    EXPECT_EQ(Null().ActiveVoiceCount(), 1u);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndRealTimeDrivesPlayback) {
    AudioSource* source = MakeSource(10.0f);
    source->Play();
    // One starting frame at 0 and 30 that advance: 30 / 60 = 0.5 s.
    StepFrames(31);
    const float before = source->GetTime();
    EXPECT_NEAR(before, 0.5f, 1e-4);
    source->Pause();
    StepFrames(30);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    EXPECT_EQ(source->GetTime(), before);
    EXPECT_EQ(Null().ActiveVoiceCount(), 0u);
    ASSERT_EQ(Null().LastVoices().size(), 1u);  // a paused voice is still held by the device

    source->UnPause();
    engine::Time::SetTimeScale(0.0f);  // a frozen game clock does not stop the music
    // Resuming has a starting frame too, so 31 steps again add 0.5 s. The tolerance of 1e-3 is far
    // below a frame's 0.0167 s, so one frame more or less would fail.
    StepFrames(31);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->GetTime(), before + 0.5f, 1e-3);
}

TEST_F(AudioSourceTest, StopRewindsAndRemovesTheVoice) {
    AudioSource* source = MakeSource(2.0f);
    source->Play();
    StepFrames(10);
    EXPECT_EQ(Null().LastVoices().size(), 1u);
    source->Stop();
    // The backend's list dates from the last step, so Stop shows there after another one.
    StepFrame();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->GetTime(), 0.0f);
    EXPECT_TRUE(Null().LastVoices().empty());
    // Playing again starts over, flagged as a restart for the device.
    source->Play();
    StepFrame();
    ASSERT_EQ(Null().LastVoices().size(), 1u);
    EXPECT_TRUE(Null().LastVoices()[0].Restart);
    EXPECT_EQ(Null().LastVoices()[0].Time, 0.0);
    // The flag lasts for one frame; a device that saw it again would jump back to the start once
    // more.
    StepFrame();
    EXPECT_FALSE(Null().LastVoices()[0].Restart);
}

TEST_F(AudioSourceTest, RefusedPlaysAreLoggedAndDoNothing) {
    auto* object = World().CreateGameObject("mute");
    auto* noClip = object->AddComponent<AudioSource>();
    noClip->Play();
    EXPECT_FALSE(noClip->IsPlaying());
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "has no clip"));

    AudioSource* disabled = MakeSource(1.0f);
    // This source does have a clip, so the refusal comes from its being disabled.
    disabled->SetEnabled(false);
    disabled->Play();
    EXPECT_FALSE(disabled->IsPlaying());
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "disabled audio source"));
}

TEST_F(AudioSourceTest, DeactivatingOrDestroyingStopsTheVoice) {
    AudioSource* a = MakeSource(5.0f);
    AudioSource* b = MakeSource(5.0f);
    a->Play();
    b->Play();
    StepFrame();
    EXPECT_EQ(Audio().PlayingCount(), 2u);
    // The deactivated source still exists and can be asked directly; the destroyed one must not be
    // touched again and is covered by the playing count and the empty voice list.
    a->GetGameObject()->SetActive(false);
    World().DestroyImmediate(b->GetGameObject());
    StepFrame();
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(Audio().PlayingCount(), 0u);
    EXPECT_TRUE(Null().LastVoices().empty());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsInstancesButClonesDoNotCopyPlayback) {
    auto tree = std::make_unique<engine::GameObject>("siren");
    // Play on awake keeps its default here, unlike in MakeSource, so the instance starts without a
    // Play call while the registered template stays silent.
    auto* templ = tree->AddComponent<AudioSource>();
    templ->SetClip(SilentClip(3.0f));
    templ->SetLoop(true);
    templ->SetVolume(0.3f);
    // Ownership of the tree passes to the world, which keeps the same object, so templ can still
    // be read below.
    World().RegisterTemplate("siren", std::move(tree));

    engine::GameObject* copy = World().Instantiate(*World().GetTemplate("siren"));
    auto* source = copy->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NE(source->SourceId(), templ->SourceId());
    EXPECT_FLOAT_EQ(source->GetVolume(), 0.3f);
    EXPECT_TRUE(source->GetLoop());
    EXPECT_FALSE(templ->IsPlaying());
}

TEST_F(AudioSourceTest, SettingsAreClampedAndMasterVolumeReachesTheBackend) {
    AudioSource* source = MakeSource(1.0f);
    source->SetVolume(1.7f);
    EXPECT_EQ(source->GetVolume(), 1.0f);
    source->SetVolume(-1.0f);
    EXPECT_EQ(source->GetVolume(), 0.0f);
    // A negative pitch becomes 0, so it cannot be used to play backwards.
    source->SetPitch(-2.0f);
    EXPECT_EQ(source->GetPitch(), 0.0f);

    engine::AudioListener::SetVolume(0.25f);
    EXPECT_FLOAT_EQ(engine::AudioListener::GetVolume(), 0.25f);
    engine::AudioListener::SetVolume(3.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::GetVolume(), 1.0f);
    // Set while the world has no listener component: the master volume is static and reaches the
    // backend together with the position of the listener added next.
    engine::AudioListener::SetVolume(0.0f);
    auto* ears = World().CreateGameObject("ears");
    ears->AddComponent<engine::AudioListener>();
    ears->GetTransform()->SetPosition({3, 4, 5});
    StepFrame();
    EXPECT_EQ(Null().LastListener().Volume, 0.0f);
    EXPECT_EQ(Null().LastListener().Position, engine::Vector3(3, 4, 5));
}

}  // namespace

namespace {

TEST(AudioClipTest, FormatsReadAsFloatsAndBadClipsAreRefused) {
    // This test has no fixture, so it captures the log itself.
    engine::LogCapture log;
    // Samples are divided by 32768, so 16384 reads as 0.5 and -32768 as exactly -1, while the
    // largest value, 32767, stays just under 1.
    auto pcm = AudioClip::CreateInt16("pcm", {0, 16384, -32768, 32767}, 11025);
    ASSERT_NE(pcm, nullptr);
    EXPECT_EQ(pcm->Format(), engine::AudioSampleFormat::Int16);
    EXPECT_FLOAT_EQ(pcm->SampleAt(1), 0.5f);
    EXPECT_FLOAT_EQ(pcm->SampleAt(2), -1.0f);
    EXPECT_EQ(pcm->SampleAt(4), 0.0f);  // out of range
    EXPECT_FLOAT_EQ(pcm->Length(), 4.0f / 11025.0f);
    auto loud = AudioClip::CreateFloat("loud", {2.0f, -3.0f}, 8000);
    EXPECT_EQ(loud->SampleAt(0), 1.0f);  // clipped when read
    EXPECT_EQ(loud->SampleAt(1), -1.0f);
    EXPECT_NE(loud->Id(), pcm->Id());

    // A refused clip is a null pointer with a warning, so the result has to be checked before use.
    EXPECT_EQ(AudioClip::CreateFloat("empty", {}, 8000), nullptr);
    EXPECT_EQ(AudioClip::CreateInt16("norate", {1, 2}, 0), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Clip empty has no samples"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Clip norate has an invalid sample rate"));
}

}  // namespace
